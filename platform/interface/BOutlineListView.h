#pragma once
// A list of rows in an outline: a row's subitems follow it one outline level
// deeper; a collapsed row hides them. ItemAt, CountItems and IndexOf speak of
// the rows shown; the FullList calls of every row. A row with subitems shows
// a latch left of its frame; a click on it collapses or expands the row.
#include "platform/interface/BListView.h"

class BOutlineListView : public BListView {
public:
	// Width of one outline level: the latch sits in the first one.
	static constexpr float LATCH_WIDTH = 11;

	BOutlineListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	~BOutlineListView() override;

	// AddItem(item, index) and RemoveItem(index) of the base take an index of
	// the full list here. RemoveItem removes that one row: its subitems stay
	// and move up to its superitem.
	// Puts the row directly below the superitem, one level deeper.
	bool AddUnder(BListItem* item, BListItem* superitem);

	BListItem* FullListItemAt(int32 fullListIndex) const;
	int32 FullListIndexOf(BListItem* item) const;
	int32 FullListIndexOf(BPoint point) const;
	int32 FullListCountItems() const;
	BListItem* FullListFirstItem() const;
	BListItem* FullListLastItem() const;
	bool FullListHasItem(BListItem* item) const;

	void Expand(BListItem* item);
	void Collapse(BListItem* item);
	bool IsExpanded(int32 fullListIndex) const;
	// Whether the row at that index of the full list has rows under it.
	bool HasSubitems(int32 fullListIndex) const;
	BListItem* Superitem(const BListItem* item) const;
	// The rows under the item: all of them, or only those one level deeper.
	int32 CountItemsUnder(BListItem* item, bool oneLevelOnly) const;
	BListItem* ItemUnderAt(BListItem* superitem, bool oneLevelOnly, int32 index) const;

	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;

protected:
	void DrawRow(BListItem* item, int32 fullIndex, BRect frame) override;
	float RowIndent(const BListItem* item) const override;
	// Draws the latch of a row with subitems, pointing down when expanded.
	virtual void DrawLatch(BRect latchRect, bool expanded);

private:
	void SetExpandedAt(int32 fullListIndex, bool expanded);
};
