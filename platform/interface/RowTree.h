#pragma once
// The row index of the list views: the rows in order, in a B+tree whose inner
// nodes count, per child, the rows, the visible rows, their height and the
// lowest outline level below it. Every look-up by index, by visible index, by
// vertical offset and by row costs O(log n); inserting and removing a row cost
// O(log n) plus its subitems whose visibility changes; expanding or
// collapsing a row costs its subtree plus O(log n).
//
// A row is visible when every superitem above it (the nearest row before it
// of a smaller outline level, and so on) is expanded. A flat index (the plain
// list view) ignores outline levels: every row is visible.
#include <algorithm>
#include <cstddef>

#include "platform/support/SupportDefs.h"

class BListItem;

class RowTree {
public:
	struct Leaf;

	explicit RowTree(bool flat = false);
	~RowTree();
	RowTree(const RowTree&) = delete;
	RowTree& operator=(const RowTree&) = delete;

	bool IsFlat() const { return mFlat; }
	int32 CountRows() const { return mTotal.rows; }
	int32 CountVisible() const { return mTotal.visible; }
	// The sum of the heights of the visible rows.
	double VisibleHeight() const { return mTotal.height; }

	// Null outside the list.
	BListItem* RowAt(int32 index) const;
	BListItem* VisibleRowAt(int32 visibleIndex) const;
	// -1 for a row of another list (or of none); VisibleIndexOf also for a
	// hidden row.
	int32 IndexOf(const BListItem* item) const;
	int32 VisibleIndexOf(const BListItem* item) const;
	// Full index to visible index (-1 when hidden) and back (-1 outside).
	int32 VisibleIndexAt(int32 index) const;
	int32 IndexAtVisible(int32 visibleIndex) const;
	// The top of a visible row: the heights of the visible rows above it.
	double VisibleTop(int32 visibleIndex) const;
	// The visible row that covers an offset from the top, -1 outside.
	int32 VisibleIndexAtOffset(double offset) const;
	float HeightAt(int32 index) const;
	uint32 LevelAt(int32 index) const;
	bool IsVisible(int32 index) const;

	// The first index after the row's subitems (CountRows at the end).
	int32 SubtreeEnd(int32 index) const;
	// The row's superitem, -1 for a row at the top level.
	int32 Superitem(int32 index) const;

	// Inserts a row at a full index (0 to CountRows); its outline level and
	// height are read from the item now. Fails for an index out of range or
	// an item that belongs to a list.
	bool Insert(BListItem* item, int32 index);
	// Inserts rows at a full index, in their order, as Insert one after
	// another would: O(log n) once, then O(1) a row where they share an
	// outline level and adopt no row after them (else Insert each). Fails,
	// inserting none, for an index out of range or an item in a list.
	bool InsertRun(BListItem* const* items, int32 count, int32 index);
	// Takes the row out; its subitems stay and belong to its superitem.
	BListItem* Remove(int32 index);
	// Takes every row out.
	void Clear();
	// Trades rows with another index of the same kind, in O(1).
	void Swap(RowTree& other);
	// Reads the row's height from its item again; true when it changed.
	bool RefreshHeight(int32 index);
	// Brings the visibility of the row's subitems up to date after its
	// expanded flag changed.
	void RefreshSubtree(int32 index);

	// For an item deleted while it is still in a list (a list emptied by
	// deleting its rows first, then MakeEmpty): its row stays, without item,
	// until the row is removed.
	static void Forget(BListItem* item);

	// Bytes held by the index (not by the items).
	size_t MemoryUsage() const;

	// Calls visit(item, index, visibleIndex, height) for the rows from a
	// visible index on, in order, as long as it returns true.
	template <typename Visit>
	void ForEachVisible(int32 fromVisible, Visit visit) const;

	// For rows from..to - 1 (full indexes) ordered so that those for which
	// before(item) holds come first: the index of the first row for which it
	// does not, to when it holds for all. One descent, halving the children
	// of each node by their first rows: O(log n) calls of before.
	template <typename Before>
	int32 PartitionPoint(int32 from, int32 to, Before before) const;

	static constexpr int CAPACITY = 64;

	struct Summary {
		int32 rows = 0;
		int32 visible = 0;
		double height = 0;
		uint32 minLevel = UINT32_MAX;
	};
	struct Inner;
	struct Node {
		Inner* parent = nullptr;
		int slot = 0;   // in the parent
		int count = 0;
		bool leaf;
		explicit Node(bool isLeaf) : leaf(isLeaf) {}
	};
	struct Leaf : Node {
		Leaf() : Node(true) {}
		Leaf* prev = nullptr;
		Leaf* next = nullptr;
		BListItem* items[CAPACITY];
		float heights[CAPACITY];
		uint32 levels[CAPACITY];
		bool hidden[CAPACITY];
	};
	// The sums of each child side by side, so that a descent reads only the
	// measure it goes by.
	struct Inner : Node {
		Inner() : Node(false) {}
		Node* children[CAPACITY];
		int32 rows[CAPACITY];
		int32 visible[CAPACITY];
		double heights[CAPACITY];
		uint32 minLevels[CAPACITY];

		Summary SumAt(int at) const { return {rows[at], visible[at], heights[at], minLevels[at]}; }
		void SetSum(int at, const Summary& sum);
		// Moves the children from one slot on to another slot (either way).
		void MoveSlots(int from, int to, Inner* into);
	};

private:
	// A row's place: its leaf and slot, with its full and visible index and
	// the top of the visible rows before it.
	struct Place {
		Leaf* leaf = nullptr;
		int slot = 0;
		int32 index = 0;
		int32 visible = 0;
		double top = 0;
	};
	enum TKey { KEY_ROWS, KEY_VISIBLE, KEY_HEIGHT };
	// The last row looked up by index or visible index: a walk through the
	// rows one by one steps on from it instead of descending each time.
	struct Cursor {
		int32 index = -1;
		Leaf* leaf = nullptr;
		int slot = 0;
	};

	// With prefix, the place also counts the visible rows and their height
	// before it.
	Place Locate(TKey key, double target, bool prefix = false) const;
	Place PlaceOf(const Leaf* leaf, int slot, bool prefix = false) const;
	static void AddLeafPrefix(const Leaf* leaf, int slot, Place* place);
	static int32 ShownBefore(const Leaf* leaf, int slot);
	static const BListItem* FirstItem(const Node* node);
	static Summary Summarize(const Node* node);
	void RefreshUp(Node* node);
	void GrowUp(Node* node, float height, bool shown, uint32 level);
	Leaf* SplitLeaf(Leaf* leaf, int keep);
	// Makes room at the place for one row, splitting a full leaf; the place
	// moves to the half that takes the row.
	void MakeRoom(Leaf** leaf, int* slot);
	bool InsertEach(BListItem* const* items, int32 count, int32 index);
	void InsertChild(Node* after, Node* child);
	void RemoveNode(Node* node);
	void MergeSparse(Leaf* leaf);
	void ShrinkRoot();
	void DeleteTree(Node* node);
	Place FindBefore(const Place& at, uint32 level) const;
	int32 FindFrom(const Place& at, uint32 level) const;
	void RecomputeVisibility(int32 from, int32 to);
	bool ShownAt(const Place& at, uint32 level) const;
	static void Attach(BListItem* item, Leaf* leaf);
	static bool Expanded(const BListItem* item);
	void InvalidateCursors() const;
	BListItem* Step(Cursor& cursor, TKey key, int32 target) const;

	bool mFlat;
	Node* mRoot = nullptr;
	Leaf* mFirst = nullptr;
	Summary mTotal;
	size_t mLeaves = 0;
	size_t mInners = 0;
	mutable Cursor mRowCursor;
	mutable Cursor mVisibleCursor;
};

template <typename Visit>
void RowTree::ForEachVisible(int32 fromVisible, Visit visit) const
{
	// Through a leaf only as far as its last shown row (its parent counts
	// them); from there one descent reaches the next shown row, so the rows
	// hidden under collapsed rows cost nothing, however many there are.
	int32 visible = fromVisible < 0 ? mTotal.visible : fromVisible;
	while (visible < mTotal.visible) {
		const Place place = Locate(KEY_VISIBLE, visible);
		const Leaf* leaf = place.leaf;
		int32 shownLeft = (leaf->parent != nullptr ? leaf->parent->visible[leaf->slot]
			: mTotal.visible) - ShownBefore(leaf, place.slot);
		int32 index = place.index;
		for (int slot = place.slot; slot < leaf->count && shownLeft > 0; slot++, index++) {
			if (leaf->hidden[slot])
				continue;
			if (!visit(leaf->items[slot], index, visible, leaf->heights[slot]))
				return;
			visible++;
			shownLeft--;
		}
	}
}

template <typename Before>
int32 RowTree::PartitionPoint(int32 from, int32 to, Before before) const
{
	from = std::max(from, int32(0));
	to = std::min(to, mTotal.rows);
	if (from >= to)
		return from;
	// The answer lies in [low, high]; each node narrows it to one child: the
	// last child in range whose first row is still before.
	int32 low = from;
	int32 high = to;
	int32 offset = 0;
	const Node* node = mRoot;
	while (!node->leaf) {
		const Inner* inner = static_cast<const Inner*>(node);
		int first = 0;
		while (offset + inner->rows[first] <= low) {
			offset += inner->rows[first];
			first++;
		}
		int32 starts[CAPACITY + 1];
		starts[first] = offset;
		int last = first;
		while (last + 1 < inner->count && starts[last] + inner->rows[last] < high) {
			starts[last + 1] = starts[last] + inner->rows[last];
			last++;
		}
		starts[last + 1] = starts[last] + inner->rows[last];
		int chosen = first;
		for (int upper = last; chosen < upper;) {
			const int middle = (chosen + upper + 1) / 2;
			if (before(FirstItem(inner->children[middle])))
				chosen = middle;
			else
				upper = middle - 1;
		}
		low = std::max(low, starts[chosen]);
		high = std::min(high, starts[chosen + 1]);
		offset = starts[chosen];
		node = inner->children[chosen];
	}
	const Leaf* leaf = static_cast<const Leaf*>(node);
	int32 lowSlot = low - offset;
	int32 highSlot = high - offset;
	while (lowSlot < highSlot) {
		const int32 middle = lowSlot + (highSlot - lowSlot) / 2;
		if (before(leaf->items[middle]))
			lowSlot = middle + 1;
		else
			highSlot = middle;
	}
	return offset + lowSlot;
}
