#pragma once
// A picture in memory: B_CMAP8 (indexes into system_colors()), B_RGBA32 or
// B_RGB32 (bytes blue, green, red, alpha). A bitmap made to accept views can
// hold views that draw into it while it is locked; the drawing is in its
// bits once Sync() or Unlock() returns. The bits themselves may be made and
// filled in any thread.
#include "platform/interface/GraphicsDefs.h"
#include "platform/support/BRect.h"
#include "platform/support/SupportDefs.h"

class BView;
class BBitmapPainter;

enum : uint32 {
	B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
	B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
	B_BITMAP_IS_AREA = 0x00000004,
	B_BITMAP_IS_CONTIGUOUS = 0x00000010
};

inline constexpr int32 B_ANY_BYTES_PER_ROW = -1;

class BBitmap {
public:
	BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
		bool needsContiguous = false);
	BBitmap(BRect bounds, uint32 flags, color_space space,
		int32 bytesPerRow = B_ANY_BYTES_PER_ROW);
	// A copy of the source's pixels, without its views.
	explicit BBitmap(const BBitmap* source, bool acceptsViews = false);
	BBitmap(const BBitmap&) = delete;
	BBitmap& operator=(const BBitmap&) = delete;
	virtual ~BBitmap();

	status_t InitCheck() const;
	bool IsValid() const { return InitCheck() == B_OK; }

	// Left top at 0, 0.
	BRect Bounds() const { return mBounds; }
	color_space ColorSpace() const { return mSpace; }
	void* Bits() const { return mBits; }
	int32 BitsLength() const { return mBytesPerRow * mRows; }
	int32 BytesPerRow() const { return mBytesPerRow; }

	// Copies length bytes of the given space into the bits from byte offset
	// on, converting B_RGB32, B_RGBA32, B_RGB24 and B_CMAP8 data into the
	// bitmap's space pixel by pixel (rows of the source packed as this
	// bitmap's rows are).
	void SetBits(const void* data, int32 length, int32 offset, color_space space);
	// Copies another bitmap's pixels in, converting the space.
	status_t ImportBits(const BBitmap* source);

	// The colour of one pixel, for every space; transparent index and colour
	// give alpha 0.
	rgb_color ColorAt(int32 x, int32 y) const;

	// A finer picture of the same thing (B_RGBA32, twice the pixels each way),
	// drawn instead where a point has more than one pixel, so icons stay
	// crisp on a scaled screen; the bitmap owns it.
	void SetDetail(BBitmap* detail);
	const BBitmap* Detail() const { return mDetail; }

	void AddChild(BView* view);
	bool RemoveChild(BView* view);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	bool Lock();
	void Unlock();
	bool IsLocked() const { return mLocks > 0; }

private:
	void Allocate(BRect bounds, color_space space, uint32 flags, int32 bytesPerRow);

	friend class BView;
	friend class BBitmapPainter;
	BRect mBounds;
	color_space mSpace;
	uint32 mFlags = 0;
	int32 mBytesPerRow = 0;
	int32 mRows = 0;
	uint8* mBits = nullptr;
	BBitmap* mDetail = nullptr;
	BView* mRoot = nullptr;
	BBitmapPainter* mPainter = nullptr;
	int32 mLocks = 0;
};
