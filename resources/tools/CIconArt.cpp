/*
 * Draws a shield with a document on it at any requested size, either as a true-colour image or as
 * one palette index per pixel. Render scales the fixed 32-unit layout and paints from back to
 * front, so later shapes cover earlier ones. ColourMapped takes the same drawing without smoothing
 * and maps each pixel to the system palette.
 */
#include "resources/tools/CIconArt.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "platform/interface/GraphicsDefs.h"

namespace {

// The shield and the document are laid out on a 32-unit square.
QPainterPath Shield()
{
	QPainterPath path;
	path.moveTo(16, 1.5);
	path.lineTo(29, 5.5);
	path.lineTo(29, 15);
	path.cubicTo(29, 23, 23, 28, 16, 30.5);
	path.cubicTo(9, 28, 3, 23, 3, 15);
	path.lineTo(3, 5.5);
	path.closeSubpath();
	return path;
}

QPainterPath Document()
{
	QPainterPath path;
	path.moveTo(10, 7);
	path.lineTo(19, 7);
	path.lineTo(23, 11);
	path.lineTo(23, 24);
	path.lineTo(10, 24);
	path.closeSubpath();
	return path;
}

}

QImage CIconArt::Render(int size, bool antialias)
{
	QImage image(size, size, QImage::Format_ARGB32);
	image.fill(Qt::transparent);
	QPainter painter(&image);
	painter.setRenderHint(QPainter::Antialiasing, antialias);
	painter.scale(size / 32.0, size / 32.0);
	// No line thinner than a pixel, so the small icon keeps its shapes.
	const double pixel = 32.0 / size;
	// Widths are in layout units. At size 16 a pixel is 32 / 16 = 2 units, so the 1.5 outline is
	// raised to 2; at size 32 a pixel is 1 unit and it stays 1.5.
	const auto pen = [pixel](QColor colour, double width) {
		return QPen(colour, std::max(width, pixel), Qt::SolidLine, Qt::FlatCap);
	};

	painter.setPen(pen(QColor(16, 40, 88), 1.5));
	painter.setBrush(QColor(40, 96, 176));
	painter.drawPath(Shield());

	painter.setPen(pen(QColor(64, 64, 64), 1.0));
	painter.setBrush(QColor(255, 255, 255));
	painter.drawPath(Document());
	// The folded corner.
	painter.setBrush(QColor(200, 200, 200));
	painter.drawPolygon(QPolygonF({QPointF(19, 7), QPointF(19, 11), QPointF(23, 11)}));

	// Lines of text, the first one the type in the warden's green.
	painter.setPen(pen(QColor(0, 150, 70), 2.0));
	painter.drawLine(QPointF(12.5, 13.5), QPointF(20.5, 13.5));
	painter.setPen(pen(QColor(128, 128, 128), 1.0));
	for (double y : {17.5, 20.5})
		painter.drawLine(QPointF(12.5, y), QPointF(20.5, y));
	painter.end();
	return image;
}

std::string CIconArt::ColourMapped(int size)
{
	// Smoothing is off because blended edge pixels would each be matched to some other palette
	// colour.
	const QImage image = Render(size, false);
	std::string indices;
	for (int y = 0; y < size; y++) {
		for (int x = 0; x < size; x++) {
			const QRgb pixel = image.pixel(x, y);
			// Indexes go row by row from the top, size * size bytes in all. The palette has no
			// partial transparency, so alpha below 128 becomes the transparent index and the rest
			// counts as opaque.
			indices += static_cast<char>(qAlpha(pixel) < 128 ? B_TRANSPARENT_MAGIC_CMAP8
				: NearestIndex(pixel));
		}
	}
	return indices;
}

unsigned char CIconArt::NearestIndex(QRgb colour)
{
	return index_for_color(static_cast<uint8>(qRed(colour)), static_cast<uint8>(qGreen(colour)),
		static_cast<uint8>(qBlue(colour)));
}
