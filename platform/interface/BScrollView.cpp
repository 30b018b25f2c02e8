/*
 * Wraps a target view in a border and optional scroll bars. The constructor works out the outer
 * frame from the target's frame, moves the target inside the border, then places the bars against
 * its edges and connects them to it. Draw paints just the border, which also shows whether the
 * target has the keyboard focus.
 */
#include "platform/interface/BScrollView.h"

#include "platform/interface/BScrollBar.h"

static float BorderWidth(border_style border)
{
	return border == B_FANCY_BORDER ? 2 : border == B_PLAIN_BORDER ? 1 : 0;
}

// The target's frame grown by the border and the bars.
static BRect OuterFrame(BView* target, bool horizontal, bool vertical, border_style border)
{
	BRect frame = target != nullptr ? target->Frame() : BRect(0, 0, 0, 0);
	// A negative inset grows the frame. With a fancy border, a target from 0 to 99 gives -2 to 101
	// before room for the bars is added.
	const float b = BorderWidth(border);
	frame.InsetBy(-b, -b);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
	bool horizontal, bool vertical, border_style border)
	: BView(OuterFrame(target, horizontal, vertical, border), name, resizingMode,
		flags | B_WILL_DRAW | B_FRAME_EVENTS),
	mTarget(target), mBorder(border)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	const float b = BorderWidth(border);
	if (target != nullptr) {
		// The outer frame was taken from the target's old position in the base initializer, so the
		// target may move only now. From here on its frame is in this view's coordinates.
		target->MoveTo(b, b);
		AddChild(target);
	}
	const BRect inner = target != nullptr ? target->Frame() : Bounds().InsetByCopy(b, b);
	if (vertical) {
		// Starts one pixel past the target, so the two do not overlap; as edges are inclusive, it
		// is B_V_SCROLL_BAR_WIDTH pixels wide. Its range is 0 to 0, which leaves it disabled until
		// a real range is set.
		mVertical = new BScrollBar(BRect(inner.right + 1, inner.top, inner.right + B_V_SCROLL_BAR_WIDTH,
			inner.bottom), "_VSB_", target, 0, 0, B_VERTICAL);
		AddChild(mVertical);
	}
	if (horizontal) {
		mHorizontal = new BScrollBar(BRect(inner.left, inner.bottom + 1, inner.right,
			inner.bottom + B_H_SCROLL_BAR_HEIGHT), "_HSB_", target, 0, 0, B_HORIZONTAL);
		AddChild(mHorizontal);
	}
	// Comes last, so that the target can already reach its bars through ScrollBar().
	if (target != nullptr)
		target->TargetedByScrollView(this);
}

BScrollView::~BScrollView()
{
}

// Null when that bar was not asked for in the constructor.
BScrollBar* BScrollView::ScrollBar(orientation posture) const
{
	return posture == B_VERTICAL ? mVertical : mHorizontal;
}

void BScrollView::SetBorder(border_style border)
{
	mBorder = border;
	Invalidate();
}

void BScrollView::Draw(BRect)
{
	const BRect frame = Bounds();
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	// Where the keyboard is: the frame of a target that has it is drawn in
	// the navigation colour.
	const bool focused = mTarget != nullptr && mTarget->IsFocus();
	// Used in place of the usual line colours below; without a border nothing is drawn, so focus
	// does not show either.
	const rgb_color mark = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
	if (mBorder == B_PLAIN_BORDER) {
		SetHighColor(focused ? mark : tint_color(panel, B_DARKEN_2_TINT));
		StrokeRect(frame);
	} else if (mBorder == B_FANCY_BORDER) {
		// Sunken: dark above and left, light below and right.
		BeginLineArray(8);
		AddLine(frame.LeftTop(), frame.RightTop(), tint_color(panel, B_DARKEN_1_TINT));
		AddLine(frame.LeftTop(), frame.LeftBottom(), tint_color(panel, B_DARKEN_1_TINT));
		AddLine(frame.LeftBottom(), frame.RightBottom(), tint_color(panel, B_LIGHTEN_MAX_TINT));
		AddLine(frame.RightTop(), frame.RightBottom(), tint_color(panel, B_LIGHTEN_MAX_TINT));
		BRect inner = frame.InsetByCopy(1, 1);
		// Focus recolours only this inner ring; the outer one keeps its sunken look. The light
		// lines come after the dark ones and so take the corners they share.
		const rgb_color innerDark = focused ? mark : tint_color(panel, B_DARKEN_4_TINT);
		const rgb_color innerLight = focused ? mark : panel;
		AddLine(inner.LeftTop(), inner.RightTop(), innerDark);
		AddLine(inner.LeftTop(), inner.LeftBottom(), innerDark);
		AddLine(inner.LeftBottom(), inner.RightBottom(), innerLight);
		AddLine(inner.RightTop(), inner.RightBottom(), innerLight);
		EndLineArray();
	}
}

void BScrollView::GetPreferredSize(float* width, float* height)
{
	BView::GetPreferredSize(width, height);
}
