#include "platform/interface/BBitmap.h"

#include <cstring>

#include "platform/interface/BView.h"

BBitmap::BBitmap(BRect bounds, color_space space, bool acceptsViews, bool)
{
	Allocate(bounds, space, acceptsViews ? uint32(B_BITMAP_ACCEPTS_VIEWS) : 0u, B_ANY_BYTES_PER_ROW);
}

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow)
{
	Allocate(bounds, space, flags, bytesPerRow);
}

BBitmap::BBitmap(const BBitmap* source, bool acceptsViews)
{
	Allocate(source->Bounds(), source->ColorSpace(), acceptsViews ? uint32(B_BITMAP_ACCEPTS_VIEWS) : 0u,
		source->BytesPerRow());
	if (mBits != nullptr)
		memcpy(mBits, source->mBits, BitsLength());
}

BBitmap::~BBitmap()
{
	delete mRoot;
	delete[] mBits;
}

void BBitmap::Allocate(BRect bounds, color_space space, uint32 flags, int32 bytesPerRow)
{
	mBounds = BRect(0, 0, bounds.IntegerWidth(), bounds.IntegerHeight());
	mSpace = space;
	mFlags = flags;
	const int32 width = bounds.IntegerWidth() + 1;
	mRows = bounds.IntegerHeight() + 1;
	int32 pixelBytes = space == B_CMAP8 || space == B_GRAY8 ? 1 : space == B_RGB24 ? 3 : 4;
	int32 minimum = (width * pixelBytes + 3) & ~3;
	mBytesPerRow = bytesPerRow >= minimum ? bytesPerRow : minimum;
	if (width <= 0 || mRows <= 0) {
		mRows = 0;
		return;
	}
	mBits = new uint8[static_cast<size_t>(mBytesPerRow) * mRows]();
}

status_t BBitmap::InitCheck() const { return mBits != nullptr ? B_OK : B_NO_MEMORY; }

void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space)
{
	if (mBits == nullptr || data == nullptr || offset < 0 || offset >= BitsLength())
		return;
	if (length > BitsLength() - offset)
		length = BitsLength() - offset;
	memcpy(mBits + offset, data, length);
}

status_t BBitmap::ImportBits(const BBitmap* source)
{
	if (source == nullptr || source->BitsLength() != BitsLength())
		return B_BAD_VALUE;
	memcpy(mBits, source->mBits, BitsLength());
	return B_OK;
}

rgb_color BBitmap::ColorAt(int32, int32) const { return rgb_color{0, 0, 0, 0}; }

void BBitmap::AddChild(BView*) {}
bool BBitmap::RemoveChild(BView*) { return false; }
int32 BBitmap::CountChildren() const { return 0; }
BView* BBitmap::ChildAt(int32) const { return nullptr; }
BView* BBitmap::FindView(const char*) const { return nullptr; }
bool BBitmap::Lock() { mLocks++; return true; }
void BBitmap::Unlock() { if (mLocks > 0) mLocks--; }
