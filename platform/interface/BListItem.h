#pragma once
// One row of a list view: its height and width, its outline level, whether
// its subitems are shown (expanded), whether it is selected and enabled. The
// list view owns the row while it holds it and draws it through DrawItem.
#include "platform/interface/RowTree.h"
#include "platform/support/BRect.h"
#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"

class BFont;
class BView;

class BListItem {
public:
	BListItem(uint32 outlineLevel = 0, bool expanded = true);
	virtual ~BListItem();
	BListItem(const BListItem&) = delete;
	BListItem& operator=(const BListItem&) = delete;

	float Height() const { return mHeight; }
	float Width() const { return mWidth; }
	void SetHeight(float height) { mHeight = height; }
	void SetWidth(float width) { mWidth = width; }

	bool IsSelected() const { return mSelected; }
	void Select() { mSelected = true; }
	void Deselect() { mSelected = false; }
	bool IsEnabled() const { return mEnabled; }
	void SetEnabled(bool enabled) { mEnabled = enabled; }

	// The list views expand and collapse rows through Expand and Collapse;
	// these two only set the flag.
	bool IsExpanded() const { return mExpanded; }
	void SetExpanded(bool expanded) { mExpanded = expanded; }
	// The level is fixed while the row belongs to a list.
	uint32 OutlineLevel() const { return mOutlineLevel; }
	void SetOutlineLevel(uint32 level);

	// Draws the row into the owner (the list view) within the frame; complete
	// asks for the background too.
	virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
	// Called when the row joins a list and when the list's font changes: the
	// width of the owner and the height of the font's line.
	virtual void Update(BView* owner, const BFont* font);

	// What a screen reader reads for the row; rows that show text say it.
	virtual BString AccessibleText() const;

	// For the list views: the leaf of the row index that holds the row.
	RowTree::Leaf* RowLeaf() const { return mRowLeaf; }

private:
	friend class RowTree;
	RowTree::Leaf* mRowLeaf = nullptr;
	float mHeight = 0;
	float mWidth = 0;
	uint32 mOutlineLevel;
	bool mExpanded;
	bool mSelected = false;
	bool mEnabled = true;
};
