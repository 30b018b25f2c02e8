/*
 * Draws an optional label over a plain or etched frame. The label shapes the geometry: Draw lowers
 * the top line to the middle of the text, and InnerFrame keeps the text's full height free. The
 * setters only store a value and invalidate; Draw measures afresh from the bounds and the font.
 */
#include "platform/interface/BBox.h"

#include <cmath>

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
	: BView(frame, name, resizingMode, flags), mBorder(border)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetFont(be_bold_font);
}

BBox::~BBox()
{
}

void BBox::SetBorder(border_style border)
{
	mBorder = border;
	Invalidate();
}

void BBox::SetLabel(const char* label)
{
	mLabel.SetTo(label);
	Invalidate();
}

// Where the frame's top line runs: through the middle of the label.
static float TopLine(const BBox* box)
{
	if (box->Label() == nullptr)
		return box->Bounds().top;
	font_height height;
	box->GetFontHeight(&height);
	// With ascent 11 and descent 3 the line runs floor(14 / 2) = 7 below the top.
	return box->Bounds().top + std::floor((height.ascent + height.descent) / 2);
}

BRect BBox::InnerFrame() const
{
	BRect inner = Bounds();
	const float width = mBorder == B_FANCY_BORDER ? 2 : mBorder == B_PLAIN_BORDER ? 1 : 0;
	inner.InsetBy(width, width);
	if (Label() != nullptr) {
		font_height height;
		GetFontHeight(&height);
		// Replaces the inset top instead of adding to it: ascent 11, descent 3 and leading 1 give
		// 15, whatever the border.
		inner.top = Bounds().top + height.ascent + height.descent + height.leading;
	}
	return inner;
}

void BBox::Draw(BRect)
{
	BRect frame = Bounds();
	frame.top = TopLine(this);
	const rgb_color panel = ViewColor();
	const rgb_color dark = tint_color(panel, B_DARKEN_2_TINT);
	const rgb_color light = tint_color(panel, B_LIGHTEN_MAX_TINT);
	if (mBorder == B_FANCY_BORDER) {
		// An etched frame: a dark line with a light one inside and below it.
		BeginLineArray(8);
		// Dark stops one pixel short of the right and bottom edges to leave room for light: with a
		// right edge of 99, dark runs at x 98 and light at 99.
		AddLine(frame.LeftTop(), frame.RightTop() - BPoint(1, 0), dark);
		AddLine(frame.LeftTop(), frame.LeftBottom() - BPoint(0, 1), dark);
		AddLine(frame.RightTop() - BPoint(1, 0), frame.RightBottom() - BPoint(1, 1), dark);
		AddLine(frame.LeftBottom() - BPoint(0, 1), frame.RightBottom() - BPoint(1, 1), dark);
		AddLine(frame.LeftTop() + BPoint(1, 1), frame.RightTop() + BPoint(-2, 1), light);
		AddLine(frame.LeftTop() + BPoint(1, 1), frame.LeftBottom() + BPoint(1, -2), light);
		AddLine(frame.RightTop(), frame.RightBottom(), light);
		AddLine(frame.LeftBottom(), frame.RightBottom(), light);
		EndLineArray();
	} else if (mBorder == B_PLAIN_BORDER) {
		SetHighColor(dark);
		StrokeRect(frame);
	}
	if (Label() == nullptr)
		return;
	font_height height;
	GetFontHeight(&height);
	const float width = StringWidth(Label());
	SetLowColor(panel);
	// Must follow the frame, because it wipes the top line behind the text, with 4 pixels to spare
	// on either side of the label.
	FillRect(BRect(Bounds().left + 6, Bounds().top, Bounds().left + 14 + width,
		Bounds().top + height.ascent + height.descent), B_SOLID_LOW);
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
	DrawString(Label(), BPoint(Bounds().left + 10, Bounds().top + height.ascent));
}

void BBox::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	// The right and bottom lines move with the size, so the old ones must be painted over too.
	Invalidate();
}

void BBox::GetPreferredSize(float* width, float* height)
{
	font_height metrics;
	GetFontHeight(&metrics);
	// The present size is the minimum; a label needs its width plus 10 on either side.
	if (width != nullptr)
		*width = std::max(Bounds().Width(), Label() != nullptr ? StringWidth(Label()) + 20 : 10);
	if (height != nullptr)
		*height = std::max(Bounds().Height(), metrics.ascent + metrics.descent + 10);
}
