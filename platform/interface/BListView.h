#pragma once
// A list of rows in a view: one row may be selected; the rows are drawn only
// where they are in sight. With a million rows every look-up and every
// insertion stays O(log n): the rows live in a RowTree.
//
// The list owns its rows while it holds them (the caller deletes what it
// removes). Changes made by a worker holding the window's lock touch only the
// list's own data; the repaint and the scroll bars follow in the GUI thread.
#include <memory>

#include "platform/interface/BListItem.h"
#include "platform/interface/BView.h"
#include "platform/interface/RowTree.h"

class BList;
class BMessage;

enum list_view_type {
	B_SINGLE_SELECTION_LIST,
	B_MULTIPLE_SELECTION_LIST
};

class BListView : public BView {
public:
	BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	~BListView() override;

	// Rows. The index is a row of the list (for an outline: of the full list,
	// rows under collapsed rows included).
	virtual bool AddItem(BListItem* item);
	virtual bool AddItem(BListItem* item, int32 index);
	// Adds the list's rows at the index, in their order. Rows of one outline
	// level that adopt none after them cost O(1) each after the first; the
	// list is repainted once.
	virtual bool AddList(BList* list, int32 index);
	virtual bool RemoveItem(BListItem* item);
	virtual BListItem* RemoveItem(int32 index);
	// Takes every row out without deleting it.
	virtual void MakeEmpty();
	// The same in O(1), however many rows there are: they come back in an
	// index of their own, which the caller may walk, clear and destroy on
	// any thread (a million rows are freed without holding up the window).
	std::unique_ptr<RowTree> TakeRows();
	bool IsEmpty() const { return CountItems() == 0; }

	// The rows shown (for an outline: those not under a collapsed row).
	int32 CountItems() const;
	BListItem* ItemAt(int32 index) const;
	BListItem* FirstItem() const;
	BListItem* LastItem() const;
	bool HasItem(BListItem* item) const;
	int32 IndexOf(BListItem* item) const;
	// The shown row under a point in view coordinates, or -1.
	int32 IndexOf(BPoint point) const;
	// The rectangle of a shown row across the whole width, in view coordinates.
	BRect ItemFrame(int32 index) const;

	// Selection, by index among the rows shown. Only one row is selected at a
	// time; SelectionChanged and the selection message follow every change.
	void Select(int32 index, bool extend = false);
	void Deselect(int32 index);
	void DeselectAll();
	int32 CurrentSelection(int32 index = 0) const;
	bool IsItemSelected(int32 index) const;
	virtual void SelectionChanged();
	// Takes the message over; a copy goes to the window on every selection
	// change, with the field "index" (the selection, -1 for none).
	virtual void SetSelectionMessage(BMessage* message);
	BMessage* SelectionMessage() const { return mSelectionMessage; }
	uint32 SelectionCommand() const;
	list_view_type ListType() const { return mListType; }
	virtual void SetListType(list_view_type type) { mListType = type; }

	void ScrollToSelection();
	// Repaints a shown row; a new height of the row takes effect here.
	void InvalidateItem(int32 index);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void AttachedToWindow() override;
	void FrameResized(float newWidth, float newHeight) override;
	void TargetedByScrollView(BScrollView* scrollView) override;
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

protected:
	// For the outline: a list whose rows keep their outline levels.
	BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
		uint32 flags, bool outline);

	// Draws one shown row, at that index of the full list, into its frame
	// (the whole width).
	virtual void DrawRow(BListItem* item, int32 fullIndex, BRect frame);
	// How far right of the list's left edge a row's drawing starts.
	virtual float RowIndent(const BListItem* item) const;
	// The width of the widest row (its indent and Width()): what the
	// horizontal scroll bar scrolls over.
	virtual float ContentWidth() const;
	// After rows were added, removed, shown or hidden: keeps the selection
	// on a shown row, the scroll bar and the picture up to date.
	void RowsChanged(bool added = false);
	// Measures a row for this list and puts it in at a full index.
	bool InsertRow(BListItem* item, int32 index);
	BListItem* RemoveRow(int32 index);

	RowTree mRows;

private:
	void SetSelection(BListItem* item);
	void NotifySelection();
	void UpdateScrollBar();
	void UpdateHorizontalScrollBar();
	void UpdateVerticalScrollBar();
	// The frame of a row at that height: the content's whole width.
	BRect RowFrame(float top, float height) const;
	void SelectByKey(int32 index);

	list_view_type mListType;
	BMessage* mSelectionMessage = nullptr;
	BListItem* mSelected = nullptr;
	bool mScrollBarStale = true;
	// The height the scroll bar was last set for: lists made without
	// B_FRAME_EVENTS hear of a new size only when they paint.
	float mScrollBarPage = -1;
	bool mRedrawPending = false;
	// The widest row so far; stale after the widest one left.
	mutable float mWidest = 0;
	mutable bool mWidestStale = false;
	bool mDrawingRows = false;
};
