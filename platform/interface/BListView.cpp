#include "platform/interface/BListView.h"

#include <QMetaObject>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "platform/app/BMessage.h"
#include "platform/interface/BScrollBar.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/ViewAccessible.h"
#include "platform/interface/ViewState.h"
#include "platform/support/BList.h"

namespace {

// Milliseconds between two paints of a list that rows keep being added to.
constexpr int ADDED_ROWS_REPAINT_INTERVAL = 50;

// The scroll step when the list has no rows to measure.
constexpr float DEFAULT_ROW_HEIGHT = 17;

}

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
	uint32 flags)
	: BListView(frame, name, type, resizingMode, flags, false)
{
}

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
	uint32 flags, bool outline)
	: BView(frame, name, resizingMode, flags), mRows(!outline), mListType(type)
{
	SetViewColor(ui_color(B_LIST_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_LIST_BACKGROUND_COLOR));
	SetHighColor(ui_color(B_LIST_ITEM_TEXT_COLOR));
}

BListView::~BListView()
{
	delete mSelectionMessage;
}

bool BListView::AddItem(BListItem* item)
{
	return InsertRow(item, mRows.CountRows());
}

bool BListView::AddItem(BListItem* item, int32 index)
{
	return InsertRow(item, index);
}

bool BListView::AddList(BList* list, int32 index)
{
	if (list == nullptr)
		return false;
	BListItem* const* items = reinterpret_cast<BListItem* const*>(list->Items());
	const int32 count = list->CountItems();
	for (int32 i = 0; i < count; i++) {
		if (items[i] == nullptr || items[i]->RowLeaf() != nullptr)
			return false;
	}
	BFont font;
	GetFont(&font);
	for (int32 i = 0; i < count; i++) {
		items[i]->Update(this, &font);
		items[i]->Deselect();
	}
	if (!mRows.InsertRun(items, count, index))
		return false;
	for (int32 i = 0; i < count; i++)
		mWidest = std::max(mWidest, RowIndent(items[i]) + items[i]->Width());
	RowsChanged(true);
	return true;
}

bool BListView::RemoveItem(BListItem* item)
{
	// The full index from mRows finds rows under a collapsed one too; this class's own IndexOf
	// would give -1 for them.
	const int32 index = mRows.IndexOf(item);
	return index >= 0 && RemoveRow(index) != nullptr;
}

BListItem* BListView::RemoveItem(int32 index)
{
	return RemoveRow(index);
}

void BListView::MakeEmpty()
{
	// The rows may be deleted already (a list emptied by deleting its rows,
	// then MakeEmpty): the selected one is not touched.
	const bool hadSelection = mSelected != nullptr;
	// Dropped before RowsChanged, which would otherwise look up and deselect a row that may be
	// gone.
	mSelected = nullptr;
	mRows.Clear();
	mWidest = 0;
	mWidestStale = false;
	RowsChanged();
	if (hadSelection)
		NotifySelection();
}

std::unique_ptr<RowTree> BListView::TakeRows()
{
	const bool hadSelection = mSelected != nullptr;
	if (hadSelection)
		mSelected->Deselect();
	mSelected = nullptr;
	// The new index is flat or levelled like the old one, so after the swap the list goes on with
	// an empty index of its own kind.
	std::unique_ptr<RowTree> rows = std::make_unique<RowTree>(mRows.IsFlat());
	rows->Swap(mRows);
	RowsChanged();
	if (hadSelection)
		NotifySelection();
	return rows;
}

bool BListView::InsertRow(BListItem* item, int32 index)
{
	if (item == nullptr || item->RowLeaf() != nullptr)
		return false;
	BFont font;
	GetFont(&font);
	item->Update(this, &font);
	// One selected row at a time: a newcomer arrives unselected.
	item->Deselect();
	if (!mRows.Insert(item, index))
		return false;
	mWidest = std::max(mWidest, RowIndent(item) + item->Width());
	RowsChanged(true);
	return true;
}

BListItem* BListView::RemoveRow(int32 index)
{
	if (index < 0 || index >= mRows.CountRows())
		return nullptr;
	BListItem* item = mRows.Remove(index);
	// With a widest row of 120, taking out one of 80 changes nothing; taking out one of 120 leaves
	// the new maximum unknown until ContentWidth walks the rows.
	if (item != nullptr && RowIndent(item) + item->Width() >= mWidest)
		mWidestStale = true;
	const bool wasSelected = item != nullptr && item == mSelected;
	// The selection is cleared before RowsChanged looks at it, and the notice goes out last, when
	// rows and selection agree again.
	if (wasSelected) {
		item->Deselect();
		mSelected = nullptr;
	}
	RowsChanged();
	if (wasSelected)
		NotifySelection();
	return item;
}

void BListView::RowsChanged(bool added)
{
	// A row hidden under a collapsed row cannot stay selected.
	if (mSelected != nullptr && mRows.VisibleIndexOf(mSelected) < 0) {
		mSelected->Deselect();
		mSelected = nullptr;
		NotifySelection();
	}
	mScrollBarStale = true;
	// One repaint covers any number of changes before it; a worker that adds
	// rows by the thousand asks for it once, and rows that keep coming are
	// shown a few times a second, not at every turn of the window's loop.
	if (!mRedrawPending) {
		mRedrawPending = true;
		if (added)
			BViewState::Of(this)->RepaintAtMostEvery(ADDED_ROWS_REPAINT_INTERVAL);
		else
			Invalidate();
	}
}

int32 BListView::CountItems() const
{
	return mRows.CountVisible();
}

BListItem* BListView::ItemAt(int32 index) const
{
	return mRows.VisibleRowAt(index);
}

BListItem* BListView::FirstItem() const
{
	return ItemAt(0);
}

BListItem* BListView::LastItem() const
{
	return ItemAt(CountItems() - 1);
}

bool BListView::HasItem(BListItem* item) const
{
	return IndexOf(item) >= 0;
}

int32 BListView::IndexOf(BListItem* item) const
{
	return mRows.VisibleIndexOf(item);
}

int32 BListView::IndexOf(BPoint point) const
{
	return mRows.VisibleIndexAtOffset(point.y);
}

// An index out of range gives the default rectangle, which InvalidateItem and KeyDown tell apart
// with IsValid.
BRect BListView::ItemFrame(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return BRect();
	// VisibleTop takes the index among the rows shown, HeightAt the full one, hence the
	// conversion.
	return RowFrame(static_cast<float>(mRows.VisibleTop(index)),
		mRows.HeightAt(mRows.IndexAtVisible(index)));
}

// Edges are inclusive: a row 20 high at top 40 ends at 59, and the next one starts at 60.
BRect BListView::RowFrame(float top, float height) const
{
	// Rows lie in the content, which scrolls: they start at its left edge
	// and reach to the widest row or the right edge in sight.
	return BRect(0, top, std::max(Bounds().right, ContentWidth() - 1), top + height - 1);
}

float BListView::RowIndent(const BListItem*) const
{
	return 0;
}

float BListView::ContentWidth() const
{
	// The walk waits until somebody needs the width, so a thousand removals cost one pass. It
	// covers the full list, so rows hidden under a collapsed one count too.
	if (mWidestStale) {
		mWidestStale = false;
		mWidest = 0;
		for (int32 index = 0; BListItem* item = mRows.RowAt(index); index++)
			mWidest = std::max(mWidest, RowIndent(item) + item->Width());
	}
	return mWidest;
}

// An index without a row leaves the selection as it is.
void BListView::Select(int32 index, bool /*extend*/)
{
	if (BListItem* item = ItemAt(index))
		SetSelection(item);
}

void BListView::Deselect(int32 index)
{
	if (mSelected != nullptr && ItemAt(index) == mSelected)
		SetSelection(nullptr);
}

void BListView::DeselectAll()
{
	SetSelection(nullptr);
}

void BListView::SetSelection(BListItem* item)
{
	// Selecting the same row again sends no second notice.
	if (item == mSelected)
		return;
	if (mSelected != nullptr) {
		mSelected->Deselect();
		InvalidateItem(IndexOf(mSelected));
	}
	mSelected = item;
	if (item != nullptr) {
		item->Select();
		InvalidateItem(IndexOf(item));
	}
	NotifySelection();
}

void BListView::NotifySelection()
{
	SelectionChanged();
	view_accessible::current_changed(this);
	if (mSelectionMessage == nullptr || Window() == nullptr)
		return;
	BMessage message(*mSelectionMessage);
	message.AddInt32("index", CurrentSelection());
	Window()->PostMessage(&message);
}

int32 BListView::CurrentSelection(int32 index) const
{
	// With one selected row at most, index 0 gives that row and index 1 gives -1, which ends a
	// caller's loop over the selection.
	if (index != 0 || mSelected == nullptr)
		return -1;
	return IndexOf(mSelected);
}

bool BListView::IsItemSelected(int32 index) const
{
	const BListItem* item = ItemAt(index);
	return item != nullptr && item->IsSelected();
}

void BListView::SelectionChanged()
{
}

void BListView::SetSelectionMessage(BMessage* message)
{
	if (message == mSelectionMessage)
		return;
	delete mSelectionMessage;
	mSelectionMessage = message;
}

uint32 BListView::SelectionCommand() const
{
	return mSelectionMessage != nullptr ? mSelectionMessage->what : 0;
}

void BListView::ScrollToSelection()
{
	// Only the rows' heights matter here: the widths may wait for a paint.
	const int32 selected = CurrentSelection();
	if (selected < 0 || selected >= CountItems())
		return;
	const float rowTop = static_cast<float>(mRows.VisibleTop(selected));
	const float rowBottom = rowTop + mRows.HeightAt(mRows.IndexAtVisible(selected)) - 1;
	const BRect bounds = Bounds();
	// Scrolls no further than needed. With 100 to 299 in sight, a row from 310 to 329 gives 329 -
	// 199 = 130, which puts its bottom on the lower edge; a row above is put at the upper edge.
	float top = bounds.top;
	if (rowTop < bounds.top)
		top = rowTop;
	else if (rowBottom > bounds.bottom)
		top = rowBottom - bounds.Height();
	if (top == bounds.top)
		return;
	if (BScrollBar* bar = ScrollBar(B_VERTICAL)) {
		// The bar's range may still be that of the old rows, as it waits for Draw; it is renewed
		// before a value is set in it.
		UpdateVerticalScrollBar();
		bar->SetValue(top);
	} else {
		ScrollTo(bounds.left, top);
	}
}

void BListView::InvalidateItem(int32 index)
{
	// A row that changed its height moves every row below it.
	if (mRows.RefreshHeight(mRows.IndexAtVisible(index))) {
		RowsChanged();
		return;
	}
	// Under a repaint of the whole list already asked for, nothing to add.
	if (mRedrawPending)
		return;
	const BRect frame = ItemFrame(index);
	if (frame.IsValid())
		Invalidate(frame);
}

void BListView::UpdateScrollBar()
{
	mScrollBarStale = false;
	UpdateHorizontalScrollBar();
	UpdateVerticalScrollBar();
}

// Height() is one less than the number of pixels. For 100 rows of 20 in a view 400 high, the page
// is 400 and the total 2000, so the range ends at 1600, the proportion is 0.2, and the steps are
// 20 and 380: a page less one row.
void BListView::UpdateVerticalScrollBar()
{
	BScrollBar* bar = ScrollBar(B_VERTICAL);
	if (bar == nullptr)
		return;
	const BRect bounds = Bounds();
	mScrollBarPage = bounds.Height();
	const float page = bounds.Height() + 1;
	const float total = static_cast<float>(mRows.VisibleHeight());
	const float limit = std::max(0.0f, total - page);
	const float row = CountItems() > 0 ? total / CountItems() : DEFAULT_ROW_HEIGHT;
	bar->SetRange(0, limit);
	bar->SetProportion(total > page ? page / total : 1);
	bar->SetSteps(row, std::max(row, page - row));
	// Rows taken away below: keep the last page filled.
	if (bounds.top > limit)
		bar->SetValue(limit);
}

void BListView::UpdateHorizontalScrollBar()
{
	BScrollBar* bar = ScrollBar(B_HORIZONTAL);
	if (bar == nullptr)
		return;
	const BRect bounds = Bounds();
	const float page = bounds.Width() + 1;
	const float total = ContentWidth();
	const float limit = std::max(0.0f, total - page);
	bar->SetRange(0, limit);
	bar->SetProportion(total > page ? page / total : 1);
	// In a view narrower than two small steps the large step would fall below the small one, hence
	// the maximum.
	bar->SetSteps(DEFAULT_ROW_HEIGHT, std::max(DEFAULT_ROW_HEIGHT, page - DEFAULT_ROW_HEIGHT));
	if (bounds.left > limit)
		bar->SetValue(limit);
}

void BListView::Draw(BRect updateRect)
{
	// Cleared before anything is drawn, so a change made from here on asks for a paint of its own.
	mRedrawPending = false;
	const BRect bounds = Bounds();
	if (mScrollBarStale || bounds.Height() != mScrollBarPage) {
		UpdateScrollBar();
		// Rows gone from below scrolled the list back: this paint is of the
		// old place, so paint again, after it.
		if (Bounds() != bounds) {
			if (QWidget* widget = NativeWidget())
				QMetaObject::invokeMethod(widget, qOverload<>(&QWidget::update), Qt::QueuedConnection);
			return;
		}
	}
	const int32 first = mRows.VisibleIndexAtOffset(std::max(0.0f, updateRect.top));
	if (first < 0)
		return;
	// Summed as a double: a float holds whole numbers exactly only up to 16777216, and a million
	// rows of 17 reach 17000000.
	double top = mRows.VisibleTop(first);
	mDrawingRows = true;
	// Returning false ends the walk at the first row below the area to paint, so the cost follows
	// the rows in sight. Rows of height 0 are passed over.
	mRows.ForEachVisible(first, [&](BListItem* item, int32 index, int32, float height) {
		if (top > updateRect.bottom)
			return false;
		const BRect frame = RowFrame(static_cast<float>(top), height);
		if (height > 0 && item != nullptr)
			DrawRow(item, index, frame);
		top += height;
		return true;
	});
	mDrawingRows = false;
}

void BListView::DrawRow(BListItem* item, int32, BRect frame)
{
	item->DrawItem(this, frame, false);
}

void BListView::MouseDown(BPoint where)
{
	if ((Flags() & B_NAVIGABLE) != 0 && !IsFocus())
		MakeFocus(true);
	// A click below the last row finds no row and clears the selection.
	const int32 index = IndexOf(where);
	if (index >= 0)
		Select(index);
	else
		DeselectAll();
}

void BListView::SelectByKey(int32 index)
{
	// In an empty list the upper bound of the clamp would be -1, below the lower one, which
	// std::clamp does not allow.
	if (CountItems() == 0)
		return;
	Select(std::clamp(index, int32(0), CountItems() - 1));
	ScrollToSelection();
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
	const int32 selected = CurrentSelection();
	const float page = Bounds().Height();
	// With nothing selected the index is -1 and the frame invalid; the arrow and page keys then
	// start at the first row.
	const BRect frame = ItemFrame(selected);
	switch (numBytes > 0 ? bytes[0] : 0) {
		case B_UP_ARROW:
			SelectByKey(selected < 0 ? 0 : selected - 1);
			break;
		case B_DOWN_ARROW:
			SelectByKey(selected < 0 ? 0 : selected + 1);
			break;
		case B_HOME:
			SelectByKey(0);
			break;
		case B_END:
			SelectByKey(CountItems() - 1);
			break;
		case B_PAGE_UP: {
			// Row 30 of rows 20 high has its top at 600; with a page of 199 the look-up is at 401,
			// which is row 20. Above the first row the look-up fails and row 0 is taken.
			const int32 above = frame.IsValid() ? IndexOf(BPoint(0, frame.top - page)) : 0;
			SelectByKey(above < 0 ? 0 : above);
			break;
		}
		case B_PAGE_DOWN: {
			// From the bottom of row 30, 619 + 199 = 818 lands in row 40. Past the end the look-up
			// gives -1, and the last row is taken.
			const int32 below = frame.IsValid() ? IndexOf(BPoint(0, frame.bottom + page)) : 0;
			SelectByKey(below < 0 ? CountItems() - 1 : below);
			break;
		}
		default:
			BView::KeyDown(bytes, numBytes);
			break;
	}
}

void BListView::AttachedToWindow()
{
	BView::AttachedToWindow();
	UpdateScrollBar();
}

void BListView::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	UpdateScrollBar();
}

void BListView::TargetedByScrollView(BScrollView* scrollView)
{
	BView::TargetedByScrollView(scrollView);
	mScrollBarStale = true;
}

void BListView::SetFont(const BFont* font, uint32 mask)
{
	BView::SetFont(font, mask);
	// Rows set the font they draw in; that is no new font of the list, and
	// measuring every row again for it would make each paint cost the whole list.
	if (mDrawingRows || mRows.CountRows() == 0)
		return;
	BFont current;
	// Read back after BView has applied the mask, so rows are measured in the complete font and
	// not just the parts passed in.
	GetFont(&current);
	for (int32 index = 0; BListItem* item = mRows.RowAt(index); index++) {
		item->Update(this, &current);
		// The row's new height counts in mRows only once it is refreshed there; RowsChanged then
		// follows once for all of them.
		mRows.RefreshHeight(index);
	}
	RowsChanged();
}
