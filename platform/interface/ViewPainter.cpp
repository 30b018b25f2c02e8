/*
 * Draws a view's shapes, text and bitmaps through a QPainter. The constructor saves the QPainter's
 * state and sets it up for the drawing mode; the destructor puts the old state back. In between,
 * shapes take their colours from Brush and ModeColor, straight lines and rectangle outlines end in
 * FillRect, and bitmaps go through DrawnPicture first. The drawing state is held by reference, so
 * it must outlive the ViewPainter, and a mode changed after construction does not reach the
 * QPainter's settings.
 */
#include "platform/interface/ViewPainter.h"

#include <QImage>
#include <QPolygonF>
#include <cmath>
#include <cstring>

#include "platform/interface/BitmapPrivate.h"
#include "platform/interface/FontPrivate.h"
#include "platform/interface/QtConvert.h"

using qt_convert::area;

ViewPainter::ViewPainter(QPainter* painter, const DrawingState& state, bool intoBitmap)
	: mPainter(painter), mState(state), mIntoBitmap(intoBitmap)
{
	mPainter->save();
	Prepare();
}

ViewPainter::~ViewPainter()
{
	mPainter->restore();
}

// Sets opacity and hints outright instead of taking over what the QPainter had, so a nested
// ViewPainter starts from the same settings. Over, alpha and erase stay with source-over;
// ModeColor and ModeImage make their difference.
void ViewPainter::Prepare()
{
	mPainter->setRenderHint(QPainter::Antialiasing, false);
	mPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
	mPainter->setOpacity(1.0);
	QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
	switch (mState.mode) {
		case B_OP_COPY:
			if (mIntoBitmap)
				composition = QPainter::CompositionMode_Source;
			break;
		case B_OP_BLEND:
			mPainter->setOpacity(0.5);
			break;
		case B_OP_ADD:
			composition = QPainter::CompositionMode_Plus;
			break;
		case B_OP_SUBTRACT:
			composition = QPainter::CompositionMode_Difference;
			break;
		case B_OP_MIN:
			composition = QPainter::CompositionMode_Darken;
			break;
		case B_OP_MAX:
			composition = QPainter::CompositionMode_Lighten;
			break;
		case B_OP_INVERT:
			composition = QPainter::RasterOp_NotDestination;
			break;
		default:
			break;
	}
	mPainter->setCompositionMode(composition);
}

QColor ViewPainter::ModeColor(rgb_color color) const
{
	switch (mState.mode) {
		case B_OP_ALPHA:
			// With constant alpha both colours of a pattern take the high colour's alpha, the low
			// one included.
			if (mState.srcAlpha == B_CONSTANT_ALPHA)
				color.alpha = mState.high.alpha;
			return qt_convert::color(color);
		case B_OP_COPY:
		case B_OP_OVER:
			return mIntoBitmap ? qt_convert::color(color) : qt_convert::opaque(color);
		// Erase ignores the colour asked for, so set and clear bits of a pattern both come out in
		// the low colour.
		case B_OP_ERASE:
			return qt_convert::opaque(mState.low);
		default:
			return qt_convert::opaque(color);
	}
}

QBrush ViewPainter::Brush(const pattern& p) const
{
	if (p == B_SOLID_HIGH)
		return QBrush(ModeColor(mState.high));
	if (p == B_SOLID_LOW)
		return QBrush(ModeColor(mState.low));
	// The top bit of a row is its leftmost pixel: a row of 0x88 puts the high colour at x = 0 and
	// x = 4, and the low colour elsewhere.
	QImage tile(8, 8, QImage::Format_ARGB32);
	const QRgb high = ModeColor(mState.high).rgba();
	const QRgb low = ModeColor(mState.low).rgba();
	for (int y = 0; y < 8; y++)
		for (int x = 0; x < 8; x++)
			tile.setPixel(x, y, (p.data[y] & (0x80 >> x)) != 0 ? high : low);
	return QBrush(tile);
}

void ViewPainter::FillRect(BRect rect, const pattern& p)
{
	if (!rect.IsValid())
		return;
	mPainter->fillRect(area(rect), Brush(p));
}

void ViewPainter::StrokeRect(BRect rect, const pattern& p)
{
	if (!rect.IsValid())
		return;
	const float w = std::max(1.0f, mState.penSize);
	if (rect.Width() < 2 * w || rect.Height() < 2 * w) {
		FillRect(rect, p);
		return;
	}
	// The sides leave out the rows of the top and bottom edges, so no corner is painted twice,
	// which would show in blend or invert mode. For 0..9 both ways and a pen of 1, the edges are
	// rows 0 and 9, the sides rows 1 to 8.
	FillRect(BRect(rect.left, rect.top, rect.right, rect.top + w - 1), p);
	FillRect(BRect(rect.left, rect.bottom - w + 1, rect.right, rect.bottom), p);
	FillRect(BRect(rect.left, rect.top + w, rect.left + w - 1, rect.bottom - w), p);
	FillRect(BRect(rect.right - w + 1, rect.top + w, rect.right, rect.bottom - w), p);
}

void ViewPainter::StrokeLine(BPoint start, BPoint end, const pattern& p)
{
	const float w = std::max(1.0f, mState.penSize);
	if (start.x == end.x || start.y == end.y) {
		// Straight lines cover both end points, pixel for pixel.
		const float half = std::floor((w - 1) / 2);
		// A wider pen grows to both sides, an odd pixel going below or right: at y = 10 a pen of 3
		// covers rows 9 to 11, a pen of 2 rows 10 and 11.
		BRect line(std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
			std::max(start.y, end.y));
		if (start.y == end.y)
			line.Set(line.left, line.top - half, line.right, line.top - half + w - 1);
		else
			line.Set(line.left - half, line.top, line.left - half + w - 1, line.bottom);
		FillRect(line, p);
		return;
	}
	QPen pen(Brush(p), w, Qt::SolidLine, Qt::SquareCap);
	mPainter->setPen(pen);
	mPainter->drawLine(QPointF(start.x + 0.5, start.y + 0.5), QPointF(end.x + 0.5, end.y + 0.5));
}

void ViewPainter::StrokeLine(BPoint start, BPoint end, rgb_color color)
{
	// The nested ViewPainter refers to this copy, which is declared first and so outlives it; its
	// destructor then gives the QPainter back with our own settings.
	DrawingState state = mState;
	state.high = color;
	ViewPainter colored(mPainter, state, mIntoBitmap);
	colored.StrokeLine(start, end, B_SOLID_HIGH);
}

void ViewPainter::FillEllipse(BRect rect, const pattern& p)
{
	mPainter->setPen(Qt::NoPen);
	mPainter->setBrush(Brush(p));
	mPainter->drawEllipse(area(rect));
}

void ViewPainter::StrokeEllipse(BRect rect, const pattern& p)
{
	mPainter->setPen(QPen(Brush(p), std::max(1.0f, mState.penSize)));
	mPainter->setBrush(Qt::NoBrush);
	mPainter->drawEllipse(area(rect).adjusted(0.5, 0.5, -0.5, -0.5));
}

static QPolygonF Polygon(const BPoint* points, int count)
{
	QPolygonF polygon;
	for (int i = 0; i < count; i++)
		polygon << QPointF(points[i].x + 0.5, points[i].y + 0.5);
	return polygon;
}

void ViewPainter::FillPolygon(const BPoint* points, int count, const pattern& p)
{
	mPainter->setPen(QPen(Brush(p), 1));
	mPainter->setBrush(Brush(p));
	mPainter->drawPolygon(Polygon(points, count));
}

void ViewPainter::StrokePolygon(const BPoint* points, int count, const pattern& p)
{
	mPainter->setPen(QPen(Brush(p), std::max(1.0f, mState.penSize)));
	mPainter->setBrush(Qt::NoBrush);
	mPainter->drawPolygon(Polygon(points, count));
}

float ViewPainter::DrawString(const char* string, int32 length, BPoint where)
{
	const QString text = qt_convert::text(string, length);
	const QFont font = font_private::to_qfont(mState.font);
	mPainter->setFont(font);
	mPainter->setPen(ModeColor(mState.high));
	mPainter->setRenderHint(QPainter::TextAntialiasing, true);
	mPainter->drawText(QPointF(where.x, where.y + 1), text);
	return static_cast<float>(QFontMetricsF(font).horizontalAdvance(text));
}

QImage ViewPainter::ModeImage(const BBitmap* bitmap) const
{
	QImage image = bitmap_private::to_image(bitmap);
	QRgb* pixels = reinterpret_cast<QRgb*>(image.bits());
	const qsizetype count = image.sizeInBytes() / 4;
	const bool constantAlpha = mState.mode == B_OP_ALPHA && mState.srcAlpha == B_CONSTANT_ALPHA;
	for (qsizetype i = 0; i < count; i++) {
		QRgb& c = pixels[i];
		switch (mState.mode) {
			case B_OP_ALPHA:
				// Transparent pixels stay so: with a high alpha of 100, a pixel of alpha 200
				// becomes 100, one of alpha 0 keeps 0.
				if (constantAlpha)
					c = qRgba(qRed(c), qGreen(c), qBlue(c), qAlpha(c) == 0 ? 0 : mState.high.alpha);
				break;
			case B_OP_COPY:
				// Copy keeps every pixel; into a bitmap with its alpha.
				if (!mIntoBitmap)
					c = qRgb(qRed(c), qGreen(c), qBlue(c));
				break;
			default:
				// Over and blend leave out the transparent pixels.
				c = qAlpha(c) < 128 ? qRgba(0, 0, 0, 0) : qRgb(qRed(c), qGreen(c), qBlue(c));
		}
	}
	return image;
}

const BBitmap* ViewPainter::DrawnPicture(const QPainter* painter, const BBitmap* bitmap,
	double* ratio)
{
	*ratio = 1;
	// The device's pixels a point: the screen's ratio, or a scale to print.
	const QTransform toDevice = painter->deviceTransform();
	// The length of the transformed horizontal unit, which a rotation leaves alone; the 1.01 below
	// keeps rounding from passing for a finer device.
	const double pixelsPerPoint = std::hypot(toDevice.m11(), toDevice.m12());
	const BBitmap* detail = bitmap->Detail();
	// Bounds are inclusive, hence the + 1 in the ratio: widths of 31 and 15 give 32 / 16 = 2. The
	// callers use it for the height too, so both pictures need the same proportions.
	if (detail == nullptr || detail->InitCheck() != B_OK || pixelsPerPoint <= 1.01)
		return bitmap;
	*ratio = (detail->Bounds().Width() + 1) / (bitmap->Bounds().Width() + 1);
	return detail;
}

void ViewPainter::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
	if (bitmap == nullptr || bitmap->InitCheck() != B_OK)
		return;
	double ratio;
	const BBitmap* drawn = DrawnPicture(mPainter, bitmap, &ratio);
	// Ratio is 1 for the bitmap itself; the finer picture is smoothed, as the
	// device's ratio need not be its own.
	const bool finer = drawn != bitmap;
	const QRectF from = area(source);
	if (finer)
		mPainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
	// The source is in the coarse bitmap's pixels: at ratio 2, a source of 0..15 reads 32 pixels
	// of the finer picture, while the destination stays as it is.
	mPainter->drawImage(area(destination), ModeImage(drawn),
		QRectF(from.topLeft() * ratio, from.size() * ratio));
	if (finer)
		mPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void ViewPainter::TileBitmap(QPainter* painter, const BBitmap* bitmap, BRect source,
	BRect destination, BRect rect)
{
	if (bitmap == nullptr || bitmap->InitCheck() != B_OK)
		return;
	double ratio;
	const BBitmap* drawn = DrawnPicture(painter, bitmap, &ratio);
	const QRectF from = area(source);
	QImage tile = bitmap_private::to_image(drawn).copy(
		QRectF(from.topLeft() * ratio, from.size() * ratio).toAlignedRect());
	// Also keeps w and h above zero; with a zero step the loops below would not end.
	if (tile.isNull())
		return;
	// The finer tile covers the same points as the coarse one.
	tile.setDevicePixelRatio(ratio);
	const QRectF target = area(rect);
	const double w = tile.width() / ratio, h = tile.height() / ratio;
	// The last tile edge at or before the target: destination 10, tile width 16 and target 50 give
	// 10 + 2 * 16 = 42. As floor rounds down, a target at 0 gives -6, which still covers it.
	const double firstX = destination.left + std::floor((target.left() - destination.left) / w) * w;
	const double firstY = destination.top + std::floor((target.top() - destination.top) / h) * h;
	painter->save();
	painter->setClipRect(target, Qt::IntersectClip);
	for (double y = firstY; y < target.bottom(); y += h)
		for (double x = firstX; x < target.right(); x += w)
			painter->drawImage(QPointF(x, y), tile);
	painter->restore();
}
