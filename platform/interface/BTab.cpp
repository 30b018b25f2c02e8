/*
 * Ties a page view to its tab and paints that tab into its owner. Select and Deselect put the view
 * into a container and take it out again, while the tab keeps ownership until ReleaseView gives it
 * up. Label positions are worked out afresh on each draw, so a new label needs only a repaint.
 */
#include "platform/interface/BTab.h"

#include <cmath>

#include "platform/interface/BTabView.h"
#include "platform/interface/BView.h"

BTab::BTab(BView* contents)
	: mView(contents)
{
}

BTab::~BTab()
{
	// ReleaseView detaches the view first, so it has left its parent before it is deleted;
	// deleting null does nothing.
	delete ReleaseView();
}

const char* BTab::Label() const
{
	// An empty label falls back to the view's name; with no view either, the empty label is
	// returned.
	if (!mLabel.IsEmpty() || mView == nullptr)
		return mLabel.String();
	return mView->Name();
}

void BTab::SetLabel(const char* label)
{
	mLabel.SetTo(label);
	if (mTabView != nullptr)
		mTabView->Invalidate();
}

void BTab::Select(BView* owner)
{
	mSelected = true;
	// A view that already has a parent stays where it is, so a repeated Select adds nothing.
	if (owner != nullptr && mView != nullptr && mView->Parent() == nullptr)
		owner->AddChild(mView);
}

void BTab::Deselect()
{
	mSelected = false;
	if (mView != nullptr)
		mView->RemoveSelf();
}

void BTab::SetView(BView* view)
{
	// Without this check the view would be deleted and then stored.
	if (view == mView)
		return;
	if (mView != nullptr) {
		mView->RemoveSelf();
		delete mView;
	}
	mView = view;
}

BView* BTab::ReleaseView()
{
	BView* view = mView;
	if (view != nullptr)
		view->RemoveSelf();
	mView = nullptr;
	return view;
}

void BTab::DrawFocusMark(BView* owner, BRect frame)
{
	const float width = owner->StringWidth(Label());
	const float left = frame.left + std::floor((frame.Width() - width) / 2);
	owner->SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
	owner->StrokeLine(BPoint(left, frame.bottom - 3), BPoint(left + width, frame.bottom - 3));
}

void BTab::DrawLabel(BView* owner, BRect frame)
{
	font_height height;
	owner->GetFontHeight(&height);
	const float width = owner->StringWidth(Label());
	const float left = frame.left + std::floor((frame.Width() + 1 - width) / 2);
	// Centres ascent plus descent, one pixel low: height 19, ascent 10 and descent 3 give
	// floor(13.5) + 1, a baseline 14 below the top.
	const float base = frame.top + std::floor((frame.Height() + 1 + height.ascent - height.descent) / 2) + 1;
	const rgb_color text = ui_color(B_PANEL_TEXT_COLOR);
	owner->SetHighColor(mEnabled ? text : tint_color(text, B_LIGHTEN_2_TINT));
	owner->DrawString(Label(), BPoint(left, base));
}

void BTab::DrawTab(BView* owner, BRect frame, tab_position, bool)
{
	// The classic tab: light left and top edges with cut corners, a dark right edge.
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	const rgb_color light = tint_color(panel, B_LIGHTEN_MAX_TINT);
	const rgb_color dark = tint_color(panel, B_DARKEN_3_TINT);
	const rgb_color mid = tint_color(panel, B_DARKEN_1_TINT);
	// The count must cover all AddLine calls up to EndLineArray, six here.
	owner->BeginLineArray(6);
	owner->AddLine(BPoint(frame.left, frame.bottom), BPoint(frame.left, frame.top + 2), light);
	owner->AddLine(BPoint(frame.left + 1, frame.top + 1), BPoint(frame.left + 1, frame.top + 1), light);
	owner->AddLine(BPoint(frame.left + 2, frame.top), BPoint(frame.right - 2, frame.top), light);
	owner->AddLine(BPoint(frame.right - 1, frame.top + 1), BPoint(frame.right - 1, frame.top + 1), dark);
	owner->AddLine(BPoint(frame.right, frame.top + 2), BPoint(frame.right, frame.bottom), dark);
	owner->AddLine(BPoint(frame.right - 1, frame.top + 2), BPoint(frame.right - 1, frame.bottom), mid);
	owner->EndLineArray();
	DrawLabel(owner, frame);
	// The strip with the keyboard marks the tab its arrows move from.
	if (mFocus || (mSelected && mTabView != nullptr && mTabView->IsFocus() && mTabView->FocusTab() < 0))
		DrawFocusMark(owner, frame);
}
