/*
 * Adds the outline to the plain list: expanding and collapsing rows, walking the rows under an
 * item, and drawing and clicking latches. Rows are kept in mRows in full-list order, where a row's
 * subtree is the run of deeper rows right after it. Two kinds of index are in use: the base list's
 * selection and hit testing count only the rows shown, and mRows.IndexAtVisible turns such an
 * index into a full-list one. Mouse, keyboard and the public calls all change a row's state
 * through SetExpandedAt.
 */
#include "platform/interface/BOutlineListView.h"

#include <cmath>

namespace {

const rgb_color LATCH_COLOR = {96, 96, 96, 255};

}

BOutlineListView::BOutlineListView(BRect frame, const char* name, list_view_type type,
	uint32 resizingMode, uint32 flags)
	: BListView(frame, name, type, resizingMode, flags, true)
{
}

BOutlineListView::~BOutlineListView()
{
}

// Becomes the first subitem, ahead of those already there: under a superitem at index 3 and level
// 1, the new row gets index 4 and level 2. Fails for a null item, a superitem that is not in the
// list, or an item that already has a row leaf.
bool BOutlineListView::AddUnder(BListItem* item, BListItem* superitem)
{
	const int32 index = mRows.IndexOf(superitem);
	if (item == nullptr || index < 0 || item->RowLeaf() != nullptr)
		return false;
	item->SetOutlineLevel(superitem->OutlineLevel() + 1);
	return InsertRow(item, index + 1);
}

BListItem* BOutlineListView::FullListItemAt(int32 fullListIndex) const
{
	return mRows.RowAt(fullListIndex);
}

int32 BOutlineListView::FullListIndexOf(BListItem* item) const
{
	return mRows.IndexOf(item);
}

int32 BOutlineListView::FullListIndexOf(BPoint point) const
{
	return mRows.IndexAtVisible(IndexOf(point));
}

int32 BOutlineListView::FullListCountItems() const
{
	return mRows.CountRows();
}

BListItem* BOutlineListView::FullListFirstItem() const
{
	return FullListItemAt(0);
}

BListItem* BOutlineListView::FullListLastItem() const
{
	return FullListItemAt(FullListCountItems() - 1);
}

bool BOutlineListView::FullListHasItem(BListItem* item) const
{
	return FullListIndexOf(item) >= 0;
}

void BOutlineListView::Expand(BListItem* item)
{
	SetExpandedAt(FullListIndexOf(item), true);
}

void BOutlineListView::Collapse(BListItem* item)
{
	SetExpandedAt(FullListIndexOf(item), false);
}

// Does nothing when the row is already in the wanted state. Otherwise the flag is set first,
// because the subtree refresh and RowsChanged are to work from the new state.
void BOutlineListView::SetExpandedAt(int32 fullListIndex, bool expanded)
{
	BListItem* item = FullListItemAt(fullListIndex);
	if (item == nullptr || item->IsExpanded() == expanded)
		return;
	item->SetExpanded(expanded);
	mRows.RefreshSubtree(fullListIndex);
	RowsChanged();
}

bool BOutlineListView::IsExpanded(int32 fullListIndex) const
{
	const BListItem* item = FullListItemAt(fullListIndex);
	return item != nullptr && item->IsExpanded();
}

BListItem* BOutlineListView::Superitem(const BListItem* item) const
{
	return FullListItemAt(mRows.Superitem(mRows.IndexOf(item)));
}

// A row has subitems exactly when the next row is deeper, so the last row has none.
bool BOutlineListView::HasSubitems(int32 fullListIndex) const
{
	return fullListIndex >= 0 && fullListIndex + 1 < mRows.CountRows()
		&& mRows.LevelAt(fullListIndex + 1) > mRows.LevelAt(fullListIndex);
}

int32 BOutlineListView::CountItemsUnder(BListItem* item, bool oneLevelOnly) const
{
	const int32 index = FullListIndexOf(item);
	if (index < 0)
		return 0;
	// SubtreeEnd is the index just past the last row below the item. For levels 0, 1, 2, 1 at
	// indexes 2 to 5 it is 6, and 6 - 2 - 1 gives 3 rows.
	const int32 end = mRows.SubtreeEnd(index);
	if (!oneLevelOnly)
		return end - index - 1;
	int32 count = 0;
	// Jumps from one direct subitem to the next by skipping its whole subtree. In the same example
	// child goes 3, 5, 6, which counts 2.
	for (int32 child = index + 1; child < end; child = mRows.SubtreeEnd(child))
		count++;
	return count;
}

BListItem* BOutlineListView::ItemUnderAt(BListItem* superitem, bool oneLevelOnly,
	int32 index) const
{
	const int32 super = FullListIndexOf(superitem);
	if (super < 0 || index < 0)
		return nullptr;
	const int32 end = mRows.SubtreeEnd(super);
	if (!oneLevelOnly)
		return super + 1 + index < end ? FullListItemAt(super + 1 + index) : nullptr;
	// The same jumps, index times. With levels 0, 1, 2, 1 from index 2, asking for subitem 1 moves
	// child from 3 to 5; asking for subitem 2 reaches the end and gives null.
	int32 child = super + 1;
	for (; child < end && index > 0; index--)
		child = mRows.SubtreeEnd(child);
	return child < end ? FullListItemAt(child) : nullptr;
}

void BOutlineListView::MouseDown(BPoint where)
{
	const int32 full = FullListIndexOf(where);
	if (full >= 0 && HasSubitems(full)) {
		// The latch sits in the column of the row's own level: at level 2 it takes x from 22 up to
		// but not including 33. A click there does not reach the base, so the base does not handle
		// it as a click on the row.
		const float latchLeft = Bounds().left + mRows.LevelAt(full) * LATCH_WIDTH;
		if (where.x >= latchLeft && where.x < latchLeft + LATCH_WIDTH) {
			SetExpandedAt(full, !IsExpanded(full));
			return;
		}
	}
	BListView::MouseDown(where);
}

void BOutlineListView::KeyDown(const char* bytes, int32 numBytes)
{
	const int32 selected = mRows.IndexAtVisible(CurrentSelection());
	const char key = numBytes > 0 ? bytes[0] : 0;
	if (selected < 0 || (key != B_LEFT_ARROW && key != B_RIGHT_ARROW)) {
		BListView::KeyDown(bytes, numBytes);
		return;
	}
	// Right opens the row; left closes it, or steps up to its superitem.
	if (key == B_RIGHT_ARROW) {
		// No effect on a row that is already expanded.
		SetExpandedAt(selected, true);
	} else if (HasSubitems(selected) && IsExpanded(selected)) {
		SetExpandedAt(selected, false);
	} else if (BListItem* super = FullListItemAt(mRows.Superitem(selected))) {
		// Select takes an index among the rows shown, so the superitem is looked up with IndexOf
		// and not with its full-list index.
		Select(IndexOf(super));
		ScrollToSelection();
	}
}

// One level more than the row's depth, to leave room for the latch: 11 at level 0, 33 at level 2.
// Rows without a latch are indented as well, so rows of one level line up.
float BOutlineListView::RowIndent(const BListItem* item) const
{
	return (item->OutlineLevel() + 1) * LATCH_WIDTH;
}

void BOutlineListView::DrawRow(BListItem* item, int32 fullIndex, BRect frame)
{
	const float indent = RowIndent(item);
	if (HasSubitems(fullIndex)) {
		const float latchLeft = frame.left + item->OutlineLevel() * LATCH_WIDTH;
		// Rectangles include their right edge, hence the - 1 for a latch 11 pixels wide.
		DrawLatch(BRect(latchLeft, frame.top, latchLeft + LATCH_WIDTH - 1, frame.bottom),
			item->IsExpanded());
	}
	frame.left += indent;
	BListView::DrawRow(item, fullIndex, frame);
}

void BOutlineListView::DrawLatch(BRect latchRect, bool expanded)
{
	// A small solid triangle, centred in the latch's rectangle: pointing right
	// when collapsed, down when expanded.
	const rgb_color high = HighColor();
	SetHighColor(LATCH_COLOR);
	const float size = 4;
	// Rounded down to whole pixels. A latch from 0 to 10 has its middle at 5, and the collapsed
	// triangle then spans x from 3 to 7.
	const float midX = floorf((latchRect.left + latchRect.right) / 2);
	const float midY = floorf((latchRect.top + latchRect.bottom) / 2);
	if (expanded) {
		FillTriangle(BPoint(midX - size, midY - size / 2), BPoint(midX + size, midY - size / 2),
			BPoint(midX, midY + size / 2));
	} else {
		FillTriangle(BPoint(midX - size / 2, midY - size), BPoint(midX - size / 2, midY + size),
			BPoint(midX + size / 2, midY));
	}
	// The caller's high colour is put back, since the row's content is drawn after the latch.
	SetHighColor(high);
}
