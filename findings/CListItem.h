#pragma once
// One row of the findings list: a group row (one offending type, level 0) or
// a detail row (a file or application with that type, level 1), with its text
// and 16 by 16 icon. The class also keeps what all rows share: the four
// built-in icons and the metrics of the two levels.
#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/interface/BListItem.h"
#include "platform/support/SupportDefs.h"

class BBitmap;
class BFont;
class BRect;
class BView;

class CListItem : public BListItem {
public:
	// A fixed base type: a row of a kind outside these is a valid value.
	// The detail rows' kinds are the scan's (CFinding::eKind).
	enum eType : int32 {
		eMimeType = 0,
		eFile = 1,
		eApplSignature = 2,
		eApplSupportedType = 3,
		eContent = 4,  // a file whose bytes contradict its (legal) type
		eMissing = 5,
		eParameters = 6,
		eUnreadable = 7,
		eUnwritable = 10  // CFinding's 8 and 9 are what a run wrote, never rows
	};

	// Copies the text and takes over the icon; a null icon gives the kind's
	// built-in one. Icons are shared: a picture equal to one already in use
	// is freed and the one in use is taken instead.
	CListItem(eType type, const char* text, BBitmap* icon, uint32 outlineLevel);
	// The same with an icon shared already (SharedIcon), and a detail that
	// describes the row beside its text (may be null).
	CListItem(eType type, const char* text, std::shared_ptr<BBitmap> icon, uint32 outlineLevel,
		const char* detail = nullptr);
	~CListItem() override;

	// Builds the shared icons (once) and the fonts and metrics (every call).
	static void SetUp();
	// Takes over the icon and gives the one bitmap in use with the same
	// pixels (the icon itself, or the icon is freed); the last row that shows
	// a picture frees it. Thread-safe. The four built-in icons are never freed.
	static std::shared_ptr<BBitmap> SharedIcon(BBitmap* icon);
	// The number of distinct shared pictures in use.
	static size_t CountSharedIcons();

	const char* Text() const { return mText; }
	// What the row was given beside its text ("" when nothing): for eContent,
	// the type the file's bytes show; for eUnreadable, why it cannot be read;
	// for a group, what is wrong with its type when its first row's kind says so.
	const char* Detail() const { return mText + std::strlen(mText) + 1; }
	// What the row shows: its text with control characters as \xNN, and a
	// group's count.
	BString AccessibleText() const override;
	eType Type() const { return mType; }
	BBitmap* Icon() const { return mIcon.get(); }

	void DrawItem(BView* owner, BRect frame, bool complete = false) override;
	void Update(BView* owner, const BFont* font) override;

	char* mText;
	std::shared_ptr<BBitmap> mIcon;
	eType mType;
	uint32 mCount;

	static BBitmap* mIconAppl;
	static BBitmap* mIconFile;
	static BBitmap* mIconApplG;
	static BBitmap* mIconFileG;
	static float mHeight0;
	static float mBase0;
	static float mHeight1;
	static float mBase1;
	static const BFont* mFont0;
	static const BFont* mFont1;

	CListItem(const CListItem&) = delete;
	CListItem& operator=(const CListItem&) = delete;
};
