#pragma once
// The drawing operations of a view on a QPainter, in the view's drawing
// state (colours, mode, pen, font). On screen the copy and over modes draw
// opaque colours (a window has no alpha); into a bitmap they copy the
// colour with its alpha, as the pixels of a bitmap keep it.
#include <QPainter>

#include "platform/interface/BBitmap.h"
#include "platform/interface/ViewState.h"

class ViewPainter {
public:
	ViewPainter(QPainter* painter, const DrawingState& state, bool intoBitmap);
	~ViewPainter();

	void FillRect(BRect rect, const pattern& p);
	void StrokeRect(BRect rect, const pattern& p);
	void StrokeLine(BPoint start, BPoint end, const pattern& p);
	void StrokeLine(BPoint start, BPoint end, rgb_color color);
	void FillEllipse(BRect rect, const pattern& p);
	void StrokeEllipse(BRect rect, const pattern& p);
	void FillPolygon(const BPoint* points, int count, const pattern& p);
	void StrokePolygon(const BPoint* points, int count, const pattern& p);
	// Gives the width drawn.
	float DrawString(const char* string, int32 length, BPoint where);
	void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);
	// Fills rect with the tiles of bitmap's source part placed at
	// destination and repeated.
	static void TileBitmap(QPainter* painter, const BBitmap* bitmap, BRect source,
		BRect destination, BRect area);

private:
	// The colour of a pattern's set bits and clear bits in the current mode.
	QBrush Brush(const pattern& p) const;
	QColor ModeColor(rgb_color color) const;
	// The bitmap's pixels as the drawing mode puts them down.
	QImage ModeImage(const BBitmap* bitmap) const;
	void Prepare();
	// The picture to draw: the bitmap's detail where a point covers more
	// than one of the device's pixels, with its pixels a point in ratio;
	// otherwise the bitmap itself, ratio 1.
	static const BBitmap* DrawnPicture(const QPainter* painter, const BBitmap* bitmap,
		double* ratio);

	QPainter* mPainter;
	const DrawingState& mState;
	bool mIntoBitmap;
};
