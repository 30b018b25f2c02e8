#pragma once
// A font: family, style, size and face. The three system fonts follow the
// desktop's fonts (general, bold general, fixed). Metrics come from the
// desktop's font engine; measuring is thread-safe.
#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"

struct font_height {
	float ascent;
	float descent;
	float leading;
};

typedef char font_family[64];
typedef char font_style[64];

// Faces.
enum : uint16 {
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040
};

// Where TruncateString cuts a text that is too wide.
enum : uint32 {
	B_TRUNCATE_END = 0,
	B_TRUNCATE_BEGINNING = 1,
	B_TRUNCATE_MIDDLE = 2
};

// What SetFont takes over.
enum : uint32 {
	B_FONT_FAMILY_AND_STYLE = 0x0001,
	B_FONT_SIZE = 0x0002,
	B_FONT_SHEAR = 0x0004,
	B_FONT_ROTATION = 0x0008,
	B_FONT_SPACING = 0x0010,
	B_FONT_ENCODING = 0x0020,
	B_FONT_FACE = 0x0040,
	B_FONT_FLAGS = 0x0080,
	B_FONT_ALL = 0x00ff
};

class BFont {
public:
	// The plain system font.
	BFont();
	BFont(const BFont& font) = default;
	explicit BFont(const BFont* font);
	BFont& operator=(const BFont& font) = default;

	status_t SetFamilyAndStyle(const char* family, const char* style);
	void SetFamilyAndFace(const char* family, uint16 face);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;
	const char* Family() const { return mFamily.String(); }
	void SetSize(float size) { mSize = size; }
	float Size() const { return mSize; }
	void SetFace(uint16 face) { mFace = face; }
	uint16 Face() const { return mFace; }
	void SetFlags(uint32 flags) { mFlags = flags; }
	uint32 Flags() const { return mFlags; }
	bool IsFixed() const { return mFixed; }

	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	// Shortens the text, with an ellipsis where it was cut, until it is at
	// most width wide; a text that fits is left alone.
	void TruncateString(BString* inOut, uint32 mode, float width) const;
	void GetHeight(font_height* height) const;

	bool operator==(const BFont& other) const;
	bool operator!=(const BFont& other) const { return !(*this == other); }

	// For the platform: copies the parts that mask names from another font.
	void TakeOver(const BFont& from, uint32 mask);

private:
	friend class BFontSetup;
	BString mFamily;
	float mSize;
	uint16 mFace = B_REGULAR_FACE;
	uint32 mFlags = 0;
	bool mFixed = false;
};

// Set from the desktop's fonts when the application starts.
extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
