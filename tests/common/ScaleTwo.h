#pragma once
// A widget drawn at two pixels a point, as on a screen scaled by 2, and the
// 2x2 blocks of such a picture that stand for one point.
#include <QImage>
#include <QWidget>

// The widget's whole area, 2 x its size, drawn over white.
inline QImage drawn_at_scale_two(QWidget* widget)
{
	QImage picture(widget->size() * 2, QImage::Format_RGB32);
	picture.setDevicePixelRatio(2);
	picture.fill(Qt::white);
	widget->render(&picture);
	return picture;
}

// True when the four pixels of point (x, y) are one colour, as a picture
// drawn at one pixel a point and doubled would have them.
inline bool point_is_one_colour(const QImage& picture, int x, int y)
{
	const QRgb corner = picture.pixel(2 * x, 2 * y);
	return corner == picture.pixel(2 * x + 1, 2 * y) && corner == picture.pixel(2 * x, 2 * y + 1)
		&& corner == picture.pixel(2 * x + 1, 2 * y + 1);
}

// Of the steps between neighbouring pixels that differ, those that lie
// inside a point's 2x2 block rather than between blocks, over the area
// (in points): none for a doubled picture, about half for a finer one.
inline double share_of_steps_inside_points(const QImage& picture, int left, int top, int width,
	int height)
{
	int inside = 0, all = 0;
	for (int y = 2 * top; y < 2 * (top + height); y++) {
		for (int x = 2 * left; x < 2 * (left + width); x++) {
			const QRgb pixel = picture.pixel(x, y);
			for (const bool across : {true, false}) {
				const int nx = across ? x + 1 : x, ny = across ? y : y + 1;
				if (nx >= 2 * (left + width) || ny >= 2 * (top + height)
						|| picture.pixel(nx, ny) == pixel)
					continue;
				all++;
				if ((across ? x : y) % 2 == 0)
					inside++;
			}
		}
	}
	return all == 0 ? 0 : double(inside) / all;
}
