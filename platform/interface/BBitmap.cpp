#include "platform/interface/BBitmap.h"

#include <png.h>
#include <turbojpeg.h>

#include <QIODevice>
#include <QImageReader>
#include <algorithm>
#include <cstring>

#include "platform/interface/BView.h"
#include "platform/interface/BitmapPrivate.h"
#include "platform/interface/ColorPrivate.h"
#include "platform/interface/ViewState.h"

namespace bitmap_private {

int32 bytes_per_pixel(color_space space)
{
	switch (space) {
		case B_CMAP8:
		case B_GRAY8:
			return 1;
		case B_RGB24:
			return 3;
		// The remaining formats are handled as four bytes a pixel, here and in the default
		// branches of read_pixel and write_pixel.
		default:
			return 4;
	}
}

rgb_color read_pixel(color_space space, const uint8* p)
{
	switch (space) {
		case B_CMAP8:
			return color_private::palette_colors()[p[0]];
		case B_GRAY8:
			return make_color(p[0], p[0], p[0]);
		case B_RGB24:
			// Colour bytes lie in memory as blue, green, red, so the indexes run backwards.
			return make_color(p[2], p[1], p[0]);
		// The fourth byte of B_RGB32 is not taken as alpha, while the default branch does take it.
		case B_RGB32:
			return make_color(p[2], p[1], p[0]);
		default:
			return make_color(p[2], p[1], p[0], p[3]);
	}
}

void write_pixel(color_space space, uint8* p, rgb_color c)
{
	switch (space) {
		case B_CMAP8:
			p[0] = index_for_color(c);
			break;
		case B_GRAY8:
			// A weighted mean with weights 3, 4 and 2 that sum to 9, so white stays 255 * 9 / 9 =
			// 255. Pure green gives 255 * 4 / 9 = 113 and pure blue 56.
			p[0] = static_cast<uint8>((c.red * 3 + c.green * 4 + c.blue * 2) / 9);
			break;
		case B_RGB24:
			p[0] = c.blue;
			p[1] = c.green;
			p[2] = c.red;
			break;
		default:
			p[0] = c.blue;
			p[1] = c.green;
			p[2] = c.red;
			// B_RGB32 has no alpha of its own, so its spare byte is filled with 255 whatever the
			// colour's alpha.
			p[3] = space == B_RGB32 ? 255 : c.alpha;
	}
}

QImage to_image(const BBitmap* bitmap)
{
	const int width = bitmap->Bounds().IntegerWidth() + 1;
	const int height = bitmap->Bounds().IntegerHeight() + 1;
	QImage image(width, height, QImage::Format_ARGB32);
	const color_space space = bitmap->ColorSpace();
	const int32 step = bytes_per_pixel(space);
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	for (int y = 0; y < height; y++) {
		const uint8* from = bits + y * bitmap->BytesPerRow();
		QRgb* to = reinterpret_cast<QRgb*>(image.scanLine(y));
		for (int x = 0; x < width; x++, from += step) {
			rgb_color c = read_pixel(space, from);
			// Formats without alpha mark clear pixels with one special colour, which becomes alpha
			// 0 here. B_RGBA32 is left out because it has real alpha, and there that colour may be
			// meant as a colour.
			if (space != B_RGBA32 && c == B_TRANSPARENT_COLOR)
				c.alpha = 0;
			to[x] = qRgba(c.red, c.green, c.blue, c.alpha);
		}
	}
	return image;
}

BBitmap* from_image(const QImage& source)
{
	if (source.isNull())
		return nullptr;
	QImage image = source.convertToFormat(QImage::Format_ARGB32);
	// Bounds are inclusive, so an image 16 pixels wide gets a right edge of 15. The caller owns
	// the returned bitmap.
	auto* bitmap = new BBitmap(BRect(0, 0, image.width() - 1, image.height() - 1), B_RGBA32);
	if (bitmap->InitCheck() != B_OK) {
		delete bitmap;
		return nullptr;
	}
	// Copied row by row because the two buffers may pad their rows differently. Each pixel is 4
	// bytes on both sides.
	for (int y = 0; y < image.height(); y++)
		memcpy(static_cast<uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow(), image.constScanLine(y),
			image.width() * 4);
	return bitmap;
}

namespace {

const QByteArray PNG_SIGNATURE("\x89PNG\r\n\x1a\n", 8);
const QByteArray JPEG_SIGNATURE("\xff\xd8\xff", 3);

// PNG and JPEG go straight to libpng and libjpeg-turbo: Qt's readers ask its
// plugin index first, and building that costs a start-up more than the
// pictures do. A picture larger than Qt's readers would take is refused as
// they would.
bool FitsAllocationLimit(qint64 width, qint64 height)
{
	// The limit is in megabytes and the shift turns it into bytes. At a limit of 128, or 134217728
	// bytes, a picture of 8192 by 4096 at 4 bytes a pixel just fits. The 64-bit type keeps the
	// product from overflowing.
	return width > 0 && height > 0
		&& width * height * 4 <= qint64(QImageReader::allocationLimit()) << 20;
}

QImage ReadPng(const QByteArray& data)
{
	png_image png;
	std::memset(&png, 0, sizeof(png));
	// libpng checks the version field, so it must be set after the clearing and before the first
	// read call.
	png.version = PNG_IMAGE_VERSION;
	QImage image;
	if (png_image_begin_read_from_memory(&png, data.constData(), size_t(data.size()))
		&& FitsAllocationLimit(png.width, png.height)) {
		// Opaque pictures come with an alpha of 255, which RGB32 wants.
		const bool opaque = (png.format & PNG_FORMAT_FLAG_ALPHA) == 0;
		// Setting the format between the two read calls makes libpng convert whatever the file
		// holds to 4-byte pixels. The alpha flag has to be read before this line, which overwrites
		// it.
		png.format = PNG_FORMAT_BGRA;
		image = QImage(int(png.width), int(png.height),
			opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
		if (!image.isNull() && !png_image_finish_read(&png, nullptr, image.bits(),
				png_int_32(image.bytesPerLine()), nullptr))
			image = QImage();
	}
	// Reached on success and failure alike, since a header that was read but refused for its size
	// still holds libpng's memory.
	png_image_free(&png);
	return image;
}

QImage ReadJpeg(const QByteArray& data)
{
	tjhandle decoder = tjInitDecompress();
	if (decoder == nullptr)
		return QImage();
	const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
	const unsigned long size = static_cast<unsigned long>(data.size());
	int width = 0, height = 0, subsampling = 0, colorspace = 0;
	QImage image;
	// The header is decoded first, so the size is checked before any pixel memory is allocated.
	if (tjDecompressHeader3(decoder, bytes, size, &width, &height, &subsampling, &colorspace) == 0
		&& FitsAllocationLimit(width, height)) {
		image = QImage(width, height, QImage::Format_RGB32);
		// Decodes straight into the image's rows, using its own row length. A nonzero result
		// discards the picture, and read_image then falls back to Qt's readers.
		if (!image.isNull() && tjDecompress2(decoder, bytes, size, image.bits(), width,
				static_cast<int>(image.bytesPerLine()), height, TJPF_BGRX, 0) != 0)
			image = QImage();
	}
	tjDestroy(decoder);
	return image;
}

}

QImage read_image(QIODevice* device)
{
	// Peeking leaves the position alone, and 8 bytes are enough for the longer of the two
	// signatures.
	const QByteArray head = device->peek(8);
	// Kept because readAll consumes the device, and the fallback must start from the same place.
	const qint64 start = device->pos();
	QImage image;
	if (head.startsWith(PNG_SIGNATURE))
		image = ReadPng(device->readAll());
	else if (head.startsWith(JPEG_SIGNATURE))
		image = ReadJpeg(device->readAll());
	if (!image.isNull())
		return image;
	// Not what its first bytes promised: let every reader try.
	device->seek(start);
	return QImageReader(device).read();
}

}

using namespace bitmap_private;

// The image wraps the bitmap's own memory without copying, so painting changes the bitmap at once
// and the bitmap must outlive this object.
BBitmapPainter::BBitmapPainter(BBitmap* bitmap)
	: image(static_cast<uchar*>(bitmap->Bits()), bitmap->Bounds().IntegerWidth() + 1,
		bitmap->Bounds().IntegerHeight() + 1, bitmap->BytesPerRow(),
		bitmap->ColorSpace() == B_RGBA32 ? QImage::Format_ARGB32 : QImage::Format_RGB32)
{
	painter.begin(&image);
}

BBitmapPainter::~BBitmapPainter()
{
	painter.end();
}

QPainter* BBitmapPainter::Of(const BBitmap* bitmap)
{
	// Null unless the bitmap is locked and accepts views.
	return bitmap->mPainter != nullptr ? &bitmap->mPainter->painter : nullptr;
}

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
	if (source->mDetail != nullptr)
		mDetail = new BBitmap(source->mDetail);
}

BBitmap::~BBitmap()
{
	delete mPainter;
	delete mRoot;
	delete mDetail;
	delete[] mBits;
}

void BBitmap::SetDetail(BBitmap* detail)
{
	if (detail == mDetail)
		return;
	delete mDetail;
	mDetail = detail;
}

void BBitmap::Allocate(BRect bounds, color_space space, uint32 flags, int32 bytesPerRow)
{
	mSpace = space;
	mFlags = flags;
	const int32 width = bounds.IntegerWidth() + 1;
	const int32 rows = bounds.IntegerHeight() + 1;
	// The bitmap keeps the size but moves to the origin: bounds of (10, 10, 25, 25) become (0, 0,
	// 15, 15).
	mBounds = BRect(0, 0, width - 1, rows - 1);
	const bool drawable = space == B_RGBA32 || space == B_RGB32;
	// Empty or oversized bounds, or views on a format that cannot be painted, return without a
	// buffer. InitCheck then reports B_BAD_VALUE, and other methods test mBits for this case.
	if (width <= 0 || rows <= 0 || width > 32768 || rows > 32768
		|| ((flags & B_BITMAP_ACCEPTS_VIEWS) != 0 && !drawable))
		return;
	// Rounds a row up to a multiple of 4 bytes: 5 pixels of B_RGB24 need 15 bytes and get 16.
	const int32 minimum = (width * bytes_per_pixel(space) + 3) & ~3;
	// A longer row asked for by the caller is kept as it is, while a shorter one is raised to the
	// minimum.
	mBytesPerRow = bytesPerRow >= minimum ? bytesPerRow : minimum;
	mRows = rows;
	// The trailing parentheses zero the buffer. Widening to size_t before multiplying avoids
	// 32-bit overflow for large bitmaps.
	mBits = new uint8[static_cast<size_t>(mBytesPerRow) * mRows]();
	if ((flags & B_BITMAP_CLEAR_TO_WHITE) != 0)
		for (int32 y = 0; y < mRows; y++)
			for (int32 x = 0; x < width; x++)
				write_pixel(space, mBits + y * mBytesPerRow + x * bytes_per_pixel(space), B_WHITE_COLOR);
}

status_t BBitmap::InitCheck() const
{
	return mBits != nullptr ? B_OK : B_BAD_VALUE;
}

void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space space)
{
	if (mBits == nullptr || data == nullptr || length <= 0 || offset < 0 || offset >= BitsLength())
		return;
	// In the same format the data is taken as raw bytes, row padding included, and cut off at the
	// end of the buffer.
	if (space == mSpace) {
		memcpy(mBits + offset, data, std::min(length, BitsLength() - offset));
		return;
	}
	// Pixel by pixel from the first pixel at offset on; the source's rows are
	// laid out as ours are, padded to 4 bytes.
	const int32 width = mBounds.IntegerWidth() + 1;
	const int32 fromStep = bytes_per_pixel(space);
	const int32 fromRow = (width * fromStep + 3) & ~3;
	const int32 toStep = bytes_per_pixel(mSpace);
	const uint8* from = static_cast<const uint8*>(data);
	// Turns the byte offset into a pixel number. With 5 pixels of B_RGB24 in 16-byte rows, offset
	// 22 is row 1, byte 6, so 1 * 5 + 6 / 3 = pixel 7.
	const int32 start = offset / mBytesPerRow * width + offset % mBytesPerRow / toStep;
	for (int32 k = 0; start + k < width * mRows; k++) {
		// Counts from the start of the source data, not from offset. For a 5-pixel B_GRAY8 source
		// with 8-byte rows, k = 6 reads byte 1 * 8 + 1 = 9.
		const int32 at = k / width * fromRow + k % width * fromStep;
		// Stops before a pixel the data does not fully hold, so nothing past length is read.
		if (at + fromStep > length)
			return;
		const int32 pixel = start + k;
		write_pixel(mSpace, mBits + pixel / width * mBytesPerRow + pixel % width * toStep,
			read_pixel(space, from + at));
	}
}

status_t BBitmap::ImportBits(const BBitmap* source)
{
	if (source == nullptr || mBits == nullptr || source->Bounds() != mBounds)
		return B_BAD_VALUE;
	// The row length must match as well as the format, or one block copy would shift every row
	// after the first.
	if (source->ColorSpace() == mSpace && source->BytesPerRow() == mBytesPerRow) {
		memcpy(mBits, source->mBits, BitsLength());
		return B_OK;
	}
	const int32 width = mBounds.IntegerWidth() + 1;
	// Going through ColorAt gives the marker colour alpha 0, so clear pixels stay clear when the
	// target is B_RGBA32.
	for (int32 y = 0; y < mRows; y++)
		for (int32 x = 0; x < width; x++)
			write_pixel(mSpace, mBits + y * mBytesPerRow + x * bytes_per_pixel(mSpace),
				source->ColorAt(x, y));
	return B_OK;
}

rgb_color BBitmap::ColorAt(int32 x, int32 y) const
{
	// Coordinates outside the bitmap give a fully transparent black instead of reading beyond the
	// buffer.
	if (mBits == nullptr || x < 0 || y < 0 || x > mBounds.right || y > mBounds.bottom)
		return make_color(0, 0, 0, 0);
	rgb_color color = read_pixel(mSpace, mBits + y * mBytesPerRow + x * bytes_per_pixel(mSpace));
	// The same rule as in to_image, so both report clear pixels alike.
	if (mSpace != B_RGBA32 && color == B_TRANSPARENT_COLOR)
		color.alpha = 0;
	return color;
}

void BBitmap::AddChild(BView* view)
{
	if (view == nullptr || (mFlags & B_BITMAP_ACCEPTS_VIEWS) == 0 || mBits == nullptr)
		return;
	// The root view is made with the first child and tied to this bitmap. Until then the child
	// methods below answer as for an empty bitmap.
	if (mRoot == nullptr) {
		mRoot = new BView(mBounds, "", B_FOLLOW_NONE, 0);
		BViewState::SetBitmap(mRoot, this);
	}
	mRoot->AddChild(view);
}

bool BBitmap::RemoveChild(BView* view)
{
	return mRoot != nullptr && mRoot->RemoveChild(view);
}

int32 BBitmap::CountChildren() const
{
	return mRoot != nullptr ? mRoot->CountChildren() : 0;
}

BView* BBitmap::ChildAt(int32 index) const
{
	return mRoot != nullptr ? mRoot->ChildAt(index) : nullptr;
}

BView* BBitmap::FindView(const char* name) const
{
	return mRoot != nullptr ? mRoot->FindView(name) : nullptr;
}

bool BBitmap::Lock()
{
	// Locks nest: the first one makes the painter and further ones just raise the count. It does
	// not wait, so it gives no exclusion between threads.
	if (mLocks++ == 0 && (mFlags & B_BITMAP_ACCEPTS_VIEWS) != 0 && mBits != nullptr)
		mPainter = new BBitmapPainter(this);
	return true;
}

void BBitmap::Unlock()
{
	// An Unlock without a matching Lock is ignored, which keeps the count from going below zero.
	if (mLocks == 0)
		return;
	// The painter lives until the outermost Unlock, so a nested pair does not end drawing early.
	if (--mLocks == 0) {
		delete mPainter;
		mPainter = nullptr;
	}
}
