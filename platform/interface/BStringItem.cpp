/*
 * Measures and draws a row holding one line of text. Update must run with the current font before
 * DrawItem, because it sets the baseline offset used there.
 */
#include "platform/interface/BStringItem.h"

#include <cmath>

#include "platform/interface/BFont.h"
#include "platform/interface/BView.h"

namespace {

// Room left of the text, as the platform's own rows keep it.
constexpr float TEXT_INSET = 4;

}

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
	: BListItem(outlineLevel, expanded), mText(text)
{
}

BStringItem::~BStringItem()
{
}

void BStringItem::SetText(const char* text)
{
	mText = text;
}

void BStringItem::Update(BView* owner, const BFont* font)
{
	BListItem::Update(owner, font);
	font_height height;
	font->GetHeight(&height);
	// Measured only here, so a new text changes the width at the next Update.
	SetWidth(font->StringWidth(mText.String()) + TEXT_INSET);
	mBaselineOffset = ceilf(height.descent);
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	const rgb_color background = IsSelected()
		? ui_color(B_LIST_SELECTED_BACKGROUND_COLOR) : owner->ViewColor();
	// The low colour is the text's background, for its smoothing.
	owner->SetLowColor(background);
	// An unselected row is filled only on a complete redraw.
	if (IsSelected() || complete)
		owner->FillRect(frame, B_SOLID_LOW);
	owner->SetHighColor(IsSelected() ? ui_color(B_LIST_SELECTED_ITEM_TEXT_COLOR)
		: ui_color(B_LIST_ITEM_TEXT_COLOR));
	// Tints the colour just set, so it works for selected and unselected rows alike.
	if (!IsEnabled())
		owner->SetHighColor(tint_color(owner->HighColor(), B_DISABLED_LABEL_TINT));
	// With a frame bottom of 19 and a descent of 2.3, rounded up to 3, the baseline is at 16.
	owner->MovePenTo(frame.left + TEXT_INSET, frame.bottom - mBaselineOffset);
	owner->DrawString(mText.String());
}
