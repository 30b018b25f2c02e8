/*
 * Keeps a list of tabs, lays them out in a strip and shows the selected tab's view in a container
 * below it. Clicks, arrow keys and page shortcuts all end in Select, which swaps the view in the
 * container and repaints. A selection is made only once the view has a window: AddTab skips it
 * before then and AttachedToWindow catches up. Tab frames are not stored but computed from the
 * labels whenever they are drawn or hit-tested.
 */
#include "platform/interface/BTabView.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QShortcut>
#include <QWidget>

#include "platform/interface/BWindow.h"
#include "platform/interface/ViewAccessible.h"

namespace {

// Added once per tab, so a centred label gets about 10 on either side.
constexpr float TAB_PADDING = 20;
constexpr float FIRST_TAB_LEFT = 0;

}

BTabView::BTabView(BRect frame, const char* name, button_width width, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags), mWidth(width)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	font_height height;
	GetFontHeight(&height);
	// At least 20; ascent 12, descent 3 and leading 1 give 12 + 3 + 1 + 8 = 24. This must be set
	// before PlaceContainer, which starts the container below the strip.
	mTabHeight = std::max(20.0f, std::ceil(height.ascent + height.descent + height.leading + 8));
	mContainer = new BView(BRect(), "view container", B_FOLLOW_ALL_SIDES, 0);
	mContainer->SetViewColor(B_TRANSPARENT_VIEW_COLOR);
	PlaceContainer();
	AddChild(mContainer);
}

BTabView::~BTabView()
{
	// Going from the end keeps the remaining indices valid. RemoveTab takes a selected tab's view
	// out of the container before the tab deletes it.
	for (int32 i = CountTabs() - 1; i >= 0; i--)
		delete RemoveTab(i);
}

void BTabView::PlaceContainer()
{
	const BRect bounds = Bounds();
	// Leaves room for the lines of DrawBox: one pixel at the left and top, two at the right and
	// bottom. With bounds 0..199 by 0..149 and a tab height of 24, the container covers 1..197 by
	// 25..147.
	mContainer->MoveTo(bounds.left + 1, bounds.top + mTabHeight + 1);
	mContainer->ResizeTo(std::max(0.0f, bounds.Width() - 3), std::max(0.0f, bounds.Height() - mTabHeight - 3));
}

void BTabView::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (mSelection < 0 && CountTabs() > 0)
		Select(0);
	AddPageKeys();
}

// The keys of a desktop's tab widget, wherever the keyboard is inside the
// view: Ctrl+Tab and Ctrl+Page Down turn to the next page, Ctrl+Shift+Tab
// (which X sends as Ctrl+Shift+Backtab, matched to it by Qt) and Ctrl+Page Up
// to the one before, round the ends. The shortcuts go with the widget.
void BTabView::AddPageKeys()
{
	QWidget* widget = NativeWidget();
	if (widget == nullptr)
		return;
	const struct {
		QKeyCombination keys;
		int32 step;
	} keys[] = {
		{Qt::CTRL | Qt::Key_Tab, 1},
		{Qt::CTRL | Qt::Key_PageDown, 1},
		{Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
		{Qt::CTRL | Qt::Key_PageUp, -1},
	};
	for (const auto& key : keys) {
		auto* shortcut = new QShortcut(QKeySequence(key.keys), widget);
		shortcut->setContext(Qt::WidgetWithChildrenShortcut);
		const int32 step = key.step;
		QObject::connect(shortcut, &QShortcut::activated, widget, [this, widget, step] {
			BWindow* window = Window();
			if (window == nullptr || !window->Lock())
				return;
			// The keyboard was on the page that goes: it stays on the strip.
			const bool onPage = QApplication::focusWidget() != widget;
			// The focus was read before this call because selecting takes the old page, and a
			// focused widget on it, out of the container.
			SelectStep(step, true);
			if (onPage)
				MakeFocus(true);
			window->Unlock();
		});
	}
}

void BTabView::SelectStep(int32 step, bool round)
{
	const int32 count = CountTabs();
	int32 index = mSelection;
	// Tries every other tab at most once, so the loop ends even when all of them are disabled.
	// Going round, step -1 from tab 0 of 3 gives (-1 % 3 + 3) % 3 = 2; the added count is needed
	// because % keeps the sign in C++.
	for (int32 tried = 1; tried < count; tried++) {
		index += step;
		if (round)
			index = (index % count + count) % count;
		else if (index < 0 || index >= count)
			return;
		if (TabAt(index)->IsEnabled()) {
			Select(index);
			return;
		}
	}
}

void BTabView::Draw(BRect)
{
	DrawBox(DrawTabs());
}

void BTabView::MouseDown(BPoint where)
{
	for (int32 i = 0; i < CountTabs(); i++)
		if (TabFrame(i).Contains(where)) {
			// A click on a disabled tab ends the search without selecting anything.
			if (TabAt(i)->IsEnabled())
				Select(i);
			return;
		}
}

void BTabView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_LEFT_ARROW || bytes[0] == B_RIGHT_ARROW)) {
		SelectStep(bytes[0] == B_LEFT_ARROW ? -1 : 1, false);
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BTabView::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	Invalidate();
}

void BTabView::AddTab(BView* target, BTab* tab)
{
	// For a tab passed in, SetView deletes a different view it held before.
	if (tab == nullptr)
		tab = new BTab(target);
	else
		tab->SetView(target);
	tab->mTabView = this;
	mTabs.AddItem(tab);
	if (mSelection < 0 && Window() != nullptr)
		Select(0);
	Invalidate();
}

BTab* BTabView::RemoveTab(int32 index)
{
	BTab* tab = TabAt(index);
	if (tab == nullptr)
		return nullptr;
	// The selection is settled before the item goes, while the index still names this tab.
	// Removing tab 1 with tab 3 selected makes the selection 2, which is the same tab as before.
	if (index == mSelection) {
		tab->Deselect();
		mSelection = -1;
	} else if (index < mSelection)
		mSelection--;
	mTabs.RemoveItem(index);
	tab->mTabView = nullptr;
	// After a selected tab is removed, its index names the following tab; if it was the last, the
	// one before is chosen. The caller now owns the returned tab, and through it the view.
	if (mSelection < 0 && CountTabs() > 0 && Window() != nullptr)
		Select(std::min(index, CountTabs() - 1));
	Invalidate();
	return tab;
}

BTab* BTabView::TabAt(int32 index) const
{
	return static_cast<BTab*>(mTabs.ItemAt(index));
}

void BTabView::Select(int32 index)
{
	BTab* tab = TabAt(index);
	// Does not test IsEnabled: MouseDown and SelectStep do that themselves, so a program can still
	// select a disabled tab. An index without a tab leaves the selection as it is.
	if (tab == nullptr || index == mSelection)
		return;
	// The old view leaves the container before the new one enters, so two pages are never shown
	// there together.
	if (BTab* old = TabAt(mSelection))
		old->Deselect();
	mSelection = index;
	tab->Select(mContainer);
	Invalidate();
	view_accessible::current_changed(this);
}

void BTabView::SetFocusTab(int32 index, bool focus)
{
	if (BTab* old = TabAt(mFocus))
		old->MakeFocus(false);
	// With -1 no tab is marked explicitly, and BTab::DrawTab marks the selected tab while this
	// view has the keyboard.
	mFocus = focus ? index : -1;
	if (BTab* tab = TabAt(mFocus))
		tab->MakeFocus(true);
	Invalidate();
}

BRect BTabView::TabFrame(int32 index) const
{
	// The default rectangle is invalid, which tells DrawBox that there is no selected tab to open
	// into the box.
	if (index < 0 || index >= CountTabs())
		return BRect();
	// Unless the width follows the label, a tab is at least 100 wide, and this also holds for the
	// widths that the widest is chosen from.
	auto width = [this](int32 i) {
		const float label = std::ceil(StringWidth(TabAt(i)->Label())) + TAB_PADDING;
		return mWidth == B_WIDTH_FROM_LABEL ? label : std::max(label, 100.0f);
	};
	float widest = 0;
	if (mWidth == B_WIDTH_FROM_WIDEST)
		for (int32 i = 0; i < CountTabs(); i++)
			widest = std::max(widest, width(i));
	float left = Bounds().left + FIRST_TAB_LEFT;
	// Each tab starts one pixel past the right edge of the one before. With B_WIDTH_FROM_LABEL,
	// labels 30.2 and 45 wide give widths 51 and 65, so the second tab runs from 52 to 117.
	for (int32 i = 0; i < index; i++)
		left += (mWidth == B_WIDTH_FROM_WIDEST ? widest : width(i)) + 1;
	const float w = mWidth == B_WIDTH_FROM_WIDEST ? widest : width(index);
	return BRect(left, Bounds().top, left + w, Bounds().top + mTabHeight - 1);
}

BRect BTabView::DrawTabs()
{
	for (int32 i = 0; i < CountTabs(); i++)
		if (i != mSelection)
			TabAt(i)->DrawTab(this, TabFrame(i), i == 0 ? B_TAB_FIRST : B_TAB_ANY, true);
	if (BTab* selected = TabAt(mSelection))
		selected->DrawTab(this, TabFrame(mSelection), B_TAB_FRONT, true);
	return TabFrame(mSelection);
}

void BTabView::DrawBox(BRect selected)
{
	const BRect bounds = Bounds();
	const BRect box(bounds.left, bounds.top + mTabHeight, bounds.right, bounds.bottom);
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	const rgb_color light = tint_color(panel, B_LIGHTEN_MAX_TINT);
	const rgb_color dark = tint_color(panel, B_DARKEN_3_TINT);
	const rgb_color mid = tint_color(panel, B_DARKEN_1_TINT);
	SetLowColor(panel);
	FillRect(box.InsetByCopy(1, 1), B_SOLID_LOW);
	// Room for the most lines possible: two pieces of the top edge and the five lines after them.
	BeginLineArray(7);
	if (selected.IsValid()) {
		// The selected tab opens into the box.
		if (selected.left > box.left)
			AddLine(box.LeftTop(), BPoint(selected.left, box.top), light);
		if (selected.right < box.right)
			AddLine(BPoint(selected.right, box.top), box.RightTop(), light);
	} else
		AddLine(box.LeftTop(), box.RightTop(), light);
	AddLine(box.LeftTop(), box.LeftBottom(), light);
	AddLine(box.RightTop(), box.RightBottom(), dark);
	AddLine(box.RightTop() + BPoint(-1, 1), box.RightBottom() + BPoint(-1, -1), mid);
	AddLine(box.LeftBottom(), box.RightBottom(), dark);
	AddLine(box.LeftBottom() + BPoint(1, -1), box.RightBottom() + BPoint(-1, -1), mid);
	EndLineArray();
	if (selected.IsValid()) {
		SetLowColor(panel);
		// Clears the top line under the selected tab but spares its edges, one pixel at the left
		// and two at the right. A tab from 52 to 117 is cleared from 53 to 115.
		FillRect(BRect(selected.left + 1, box.top, selected.right - 2, box.top), B_SOLID_LOW);
	}
}

void BTabView::SetTabWidth(button_width width)
{
	mWidth = width;
	Invalidate();
}

void BTabView::SetTabHeight(float height)
{
	mTabHeight = std::max(1.0f, height);
	// The container starts below the strip, so a new tab height moves and resizes it.
	PlaceContainer();
	Invalidate();
}

BView* BTabView::ViewForTab(int32 index) const
{
	BTab* tab = TabAt(index);
	return tab != nullptr ? tab->View() : nullptr;
}
