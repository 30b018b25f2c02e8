#pragma once
// Bitmaps as Qt images: for drawing a bitmap, and for drawing into one.
#include <QIODevice>
#include <QImage>
#include <QPainter>

#include "platform/interface/BBitmap.h"

// The painter of a bitmap that accepts views, alive while it is locked.
class BBitmapPainter {
public:
	explicit BBitmapPainter(BBitmap* bitmap);
	~BBitmapPainter();

	// The painter, or null when the bitmap is not locked.
	static QPainter* Of(const BBitmap* bitmap);

	QImage image;
	QPainter painter;
};

namespace bitmap_private {

int32 bytes_per_pixel(color_space space);
rgb_color read_pixel(color_space space, const uint8* pixel);
void write_pixel(color_space space, uint8* pixel, rgb_color color);
// A copy of the bitmap as a 32-bit image with alpha, not premultiplied:
// transparent pixels (alpha 0, B_TRANSPARENT_COLOR, the transparent index)
// have alpha 0.
QImage to_image(const BBitmap* bitmap);
// A new B_RGBA32 bitmap holding the image.
BBitmap* from_image(const QImage& image);
// The image in the device, a null image when none is read. PNG and JPEG,
// known by their first bytes, are read by their own decoder alone; the rest
// goes to Qt's search through every image plugin, which loads them all.
QImage read_image(QIODevice* device);

}
