/*
 * Keeps the rows of a list in a tree, so that a row is found by index, by index among the shown
 * rows or by vertical offset without walking the list. Leaves hold the items with copies of their
 * height, level and hidden flag and are chained in order; inner nodes hold, per child, the sums
 * and the smallest level below it. Lookups descend by these sums or step on from the cursor of the
 * last lookup. Changes edit leaves, bring the sums above up to date and recompute which rows are
 * shown. Items are not owned; they only point back to their leaf.
 */
#include "platform/interface/RowTree.h"

#include <algorithm>
#include <vector>

#include "platform/interface/BListItem.h"

namespace {

// An append to the last leaf keeps full leaves behind it, so that a list
// filled from top to bottom needs no more room than its rows.
constexpr int HALF = RowTree::CAPACITY / 2;
// A leaf this sparse joins its neighbour when both fit into one.
constexpr int SPARSE = RowTree::CAPACITY / 4;
// How far ahead a walk row by row reads the rows into the cache.
constexpr int PREFETCH_AHEAD = 24;

}

RowTree::RowTree(bool flat)
	: mFlat(flat)
{
}

RowTree::~RowTree()
{
	// Clear writes to the items still listed, so an item deleted before the tree must have left it
	// through Remove or Forget.
	Clear();
}

// Sums one node from its own arrays only; for an inner node the stored sums of its children must
// be right already. Hidden rows count in rows and minLevel but add nothing to visible and height.
RowTree::Summary RowTree::Summarize(const Node* node)
{
	Summary sum;
	if (node->leaf) {
		const Leaf* leaf = static_cast<const Leaf*>(node);
		sum.rows = leaf->count;
		for (int slot = 0; slot < leaf->count; slot++) {
			if (!leaf->hidden[slot]) {
				sum.visible++;
				sum.height += leaf->heights[slot];
			}
			sum.minLevel = std::min(sum.minLevel, leaf->levels[slot]);
		}
		return sum;
	}
	const Inner* inner = static_cast<const Inner*>(node);
	for (int slot = 0; slot < inner->count; slot++) {
		sum.rows += inner->rows[slot];
		sum.visible += inner->visible[slot];
		sum.height += inner->heights[slot];
		sum.minLevel = std::min(sum.minLevel, inner->minLevels[slot]);
	}
	return sum;
}

void RowTree::Inner::SetSum(int at, const Summary& sum)
{
	rows[at] = sum.rows;
	visible[at] = sum.visible;
	heights[at] = sum.height;
	minLevels[at] = sum.minLevel;
}

// Moves the slots from "from" to the end, with their sums, and tells the children their new parent
// and slot. Neither node's count is changed: the callers adjust it after the move, because the
// number of slots to move is taken from the old count.
void RowTree::Inner::MoveSlots(int from, int to, Inner* into)
{
	const int moved = count - from;
	auto move = [&](int step) {
		into->children[to + step] = children[from + step];
		into->rows[to + step] = rows[from + step];
		into->visible[to + step] = visible[from + step];
		into->heights[to + step] = heights[from + step];
		into->minLevels[to + step] = minLevels[from + step];
		into->children[to + step]->parent = into;
		into->children[to + step]->slot = to + step;
	};
	// Back to front when the slots shift right within one node.
	if (into == this && to > from) {
		for (int step = moved - 1; step >= 0; step--)
			move(step);
	} else {
		for (int step = 0; step < moved; step++)
			move(step);
	}
}

// Cheaper than RefreshUp, but right only if the sums above were exact before the row came. After a
// split they are not, and RefreshUp has to be used.
void RowTree::GrowUp(Node* node, float height, bool shown, uint32 level)
{
	// One row more below the node: the sums above change by that row alone.
	const double shownHeight = shown ? height : 0;
	for (; node->parent != nullptr; node = node->parent) {
		Inner* parent = node->parent;
		parent->rows[node->slot]++;
		parent->visible[node->slot] += shown;
		parent->heights[node->slot] += shownHeight;
		parent->minLevels[node->slot] = std::min(parent->minLevels[node->slot], level);
	}
	mTotal.rows++;
	mTotal.visible += shown;
	mTotal.height += shownHeight;
	mTotal.minLevel = std::min(mTotal.minLevel, level);
}

// Rebuilds the sums on the path from the node to the root, bottom up, since each parent is summed
// from the slot just written. Sums beside the path are taken as they are, so a change in two
// leaves needs a call for both.
void RowTree::RefreshUp(Node* node)
{
	Summary sum = Summarize(node);
	while (node->parent != nullptr) {
		Inner* parent = node->parent;
		parent->SetSum(node->slot, sum);
		sum = Summarize(parent);
		node = parent;
	}
	mTotal = sum;
}

namespace {

// The child of an inner node that a target falls on, the target made
// relative to it; the last child takes whatever lies beyond.
template <typename T, typename Measure>
int Descend(const T* measures, int count, Measure& target)
{
	// With measures 3, 4, 5 a target of 3 passes the first child and gives slot 1 with 0 left; a
	// target of 20 ends in slot 2 with 13 left.
	int slot = 0;
	while (slot < count - 1 && target >= measures[slot]) {
		target -= measures[slot];
		slot++;
	}
	return slot;
}

}

// Needs a root. An index on the border of two leaves gives slot 0 of the right one, never the end
// of the left one. The visible and top fields are filled only when prefix is set, which costs
// another pass over the slots before.
RowTree::Place RowTree::Locate(TKey key, double target, bool prefix) const
{
	// Descends to the row that the target falls on; a target at the very end
	// of the rows gives the place behind the last row.
	Place place;
	const Node* node = mRoot;
	int32 rowsLeft = static_cast<int32>(target);
	int32 visibleLeft = rowsLeft;
	while (!node->leaf) {
		const Inner* inner = static_cast<const Inner*>(node);
		int slot;
		if (key == KEY_ROWS)
			slot = Descend(inner->rows, inner->count, rowsLeft);
		else if (key == KEY_VISIBLE)
			slot = Descend(inner->visible, inner->count, visibleLeft);
		else
			slot = Descend(inner->heights, inner->count, target);
		if (key != KEY_ROWS) {
			for (int before = 0; before < slot; before++)
				place.index += inner->rows[before];
		}
		if (prefix) {
			for (int before = 0; before < slot; before++) {
				place.visible += inner->visible[before];
				place.top += inner->heights[before];
			}
		}
		node = inner->children[slot];
	}
	const Leaf* leaf = static_cast<const Leaf*>(node);
	int slot = 0;
	if (key == KEY_ROWS) {
		slot = std::min(rowsLeft, static_cast<int32>(leaf->count));
	} else {
		// Hidden rows are stepped over without using up the target, so the loop stops on a shown
		// row or, past the last one, at the leaf's count.
		for (; slot < leaf->count; slot++) {
			if (leaf->hidden[slot])
				continue;
			if (key == KEY_VISIBLE ? visibleLeft < 1 : target < leaf->heights[slot])
				break;
			visibleLeft--;
			target -= leaf->heights[slot];
		}
	}
	// For KEY_ROWS the target itself is still whole, as the descent used up rowsLeft instead, so
	// it is the index. For the other keys index holds the rows of the children passed so far.
	place.index = key == KEY_ROWS ? static_cast<int32>(target) : place.index + slot;
	if (prefix)
		AddLeafPrefix(leaf, slot, &place);
	place.leaf = const_cast<Leaf*>(leaf);
	place.slot = slot;
	return place;
}

void RowTree::AddLeafPrefix(const Leaf* leaf, int slot, Place* place)
{
	for (int before = 0; before < slot; before++) {
		if (!leaf->hidden[before]) {
			place->visible++;
			place->top += leaf->heights[before];
		}
	}
}

int32 RowTree::ShownBefore(const Leaf* leaf, int slot)
{
	int32 shown = 0;
	for (int before = 0; before < slot; before++)
		shown += !leaf->hidden[before];
	return shown;
}

const BListItem* RowTree::FirstItem(const Node* node)
{
	while (!node->leaf)
		node = static_cast<const Inner*>(node)->children[0];
	return static_cast<const Leaf*>(node)->items[0];
}

// The way back up: starts from a slot in a leaf and adds the rows of the siblings before each node
// on the path to the root.
RowTree::Place RowTree::PlaceOf(const Leaf* leaf, int slot, bool prefix) const
{
	Place place;
	place.leaf = const_cast<Leaf*>(leaf);
	place.slot = slot;
	place.index = slot;
	if (prefix)
		AddLeafPrefix(leaf, slot, &place);
	const Node* node = leaf;
	while (node->parent != nullptr) {
		const Inner* parent = node->parent;
		for (int before = 0; before < node->slot; before++) {
			place.index += parent->rows[before];
			if (prefix) {
				place.visible += parent->visible[before];
				place.top += parent->heights[before];
			}
		}
		node = parent;
	}
	// The path ended at another tree's root, so the leaf belongs to that tree; a null leaf tells
	// the caller so.
	if (node != mRoot)
		place.leaf = nullptr;
	return place;
}

void RowTree::Attach(BListItem* item, Leaf* leaf)
{
	if (item != nullptr)
		item->mRowLeaf = leaf;
}

bool RowTree::Expanded(const BListItem* item)
{
	return item != nullptr && item->IsExpanded();
}

// Leaves the row in place with a null item, keeping its height, level and hidden flag, so no index
// shifts and no sum changes. The item must be in a tree, as its leaf is used unchecked.
void RowTree::Forget(BListItem* item)
{
	Leaf* leaf = item->mRowLeaf;
	for (int slot = 0; slot < leaf->count; slot++) {
		if (leaf->items[slot] == item)
			leaf->items[slot] = nullptr;
	}
	item->mRowLeaf = nullptr;
}

// A null leaf is enough, as Step tests it before the other fields. Needed before rows move or
// leaves are freed, or a cursor would point at a wrong row or a deleted leaf.
void RowTree::InvalidateCursors() const
{
	mRowCursor.leaf = nullptr;
	mVisibleCursor.leaf = nullptr;
}

BListItem* RowTree::Step(Cursor& cursor, TKey key, int32 target) const
{
	// A step to the next row, or the next shown one within a few leaves, or
	// a row of the same leaf; anything else descends from the root. A walk
	// row by row reads the rows ahead into the cache while the caller looks
	// at this one.
	if (cursor.leaf != nullptr && key == KEY_ROWS) {
		// With the cursor on index 10 in slot 4, a target of 7 is slot 1 of the same leaf. This
		// holds for KEY_ROWS only, since hidden rows break the relation between slot and visible
		// index.
		const int32 slot = cursor.slot + (target - cursor.index);
		if (slot >= 0 && slot < cursor.leaf->count) {
			cursor = {target, cursor.leaf, slot};
			const Leaf* ahead = cursor.leaf;
			int aheadSlot = slot + PREFETCH_AHEAD;
			if (aheadSlot >= ahead->count && ahead->next != nullptr) {
				aheadSlot -= ahead->count;
				ahead = ahead->next;
			}
			if (aheadSlot < ahead->count)
				__builtin_prefetch(ahead->items[aheadSlot]);
			return cursor.leaf->items[slot];
		}
	}
	if (cursor.leaf != nullptr && target == cursor.index + 1) {
		Leaf* leaf = cursor.leaf;
		int slot = cursor.slot;
		// The limit keeps a long stretch of hidden rows from being walked one by one; beyond it
		// the descent from the root is cheaper.
		for (int left = 2 * CAPACITY; left > 0 && leaf != nullptr; left--) {
			if (++slot >= leaf->count) {
				leaf = leaf->next;
				slot = 0;
				if (leaf == nullptr)
					break;
			}
			if (key == KEY_ROWS || !leaf->hidden[slot]) {
				cursor = {target, leaf, slot};
				return leaf->items[slot];
			}
		}
	}
	// Asking again for the row under the cursor needs no descent. The callers have checked the
	// range, so Locate ends on an existing row.
	if (cursor.leaf == nullptr || target != cursor.index) {
		const Place place = Locate(key, target);
		cursor = {target, place.leaf, place.slot};
	}
	return cursor.leaf->items[cursor.slot];
}

BListItem* RowTree::RowAt(int32 index) const
{
	if (index < 0 || index >= mTotal.rows)
		return nullptr;
	return Step(mRowCursor, KEY_ROWS, index);
}

BListItem* RowTree::VisibleRowAt(int32 visibleIndex) const
{
	if (visibleIndex < 0 || visibleIndex >= mTotal.visible)
		return nullptr;
	return Step(mVisibleCursor, KEY_VISIBLE, visibleIndex);
}

// Goes from the item to its leaf, finds the slot by search, as items store no slot, and adds up
// the rows before it. Gives -1 for null, for an item in no tree and for one in another tree.
int32 RowTree::IndexOf(const BListItem* item) const
{
	if (item == nullptr || item->mRowLeaf == nullptr)
		return -1;
	const Leaf* leaf = item->mRowLeaf;
	int slot = 0;
	while (slot < leaf->count && leaf->items[slot] != item)
		slot++;
	const Place place = PlaceOf(leaf, slot);
	return place.leaf != nullptr ? place.index : -1;
}

int32 RowTree::VisibleIndexOf(const BListItem* item) const
{
	const int32 index = IndexOf(item);
	return index < 0 ? -1 : VisibleIndexAt(index);
}

// The index among the shown rows equals the number of shown rows before the row. A hidden row has
// none and gives -1.
int32 RowTree::VisibleIndexAt(int32 index) const
{
	if (index < 0 || index >= mTotal.rows)
		return -1;
	const Place place = Locate(KEY_ROWS, index, true);
	return place.leaf->hidden[place.slot] ? -1 : place.visible;
}

int32 RowTree::IndexAtVisible(int32 visibleIndex) const
{
	if (visibleIndex < 0 || visibleIndex >= mTotal.visible)
		return -1;
	return Locate(KEY_VISIBLE, visibleIndex).index;
}

// Clamped instead of failing: 0 for the first row, a negative index or an empty tree, and the full
// height for an index past the last shown row.
double RowTree::VisibleTop(int32 visibleIndex) const
{
	if (visibleIndex <= 0 || mRoot == nullptr)
		return 0;
	if (visibleIndex >= mTotal.visible)
		return mTotal.height;
	return Locate(KEY_VISIBLE, visibleIndex, true).top;
}

// With heights 10 and 20, offset 9 gives row 0 and offset 10 gives row 1, as a row's lower edge
// belongs to the next. A row of height 0 is never hit.
int32 RowTree::VisibleIndexAtOffset(double offset) const
{
	if (offset < 0 || offset >= mTotal.height)
		return -1;
	const Place place = Locate(KEY_HEIGHT, offset, true);
	// Heights are added and subtracted as floating point, so an offset close to the end can run
	// past the last shown row; then there is no row to name.
	return place.slot < place.leaf->count ? place.visible : -1;
}

// The height as last stored, for hidden rows too; a later change of the item shows only after
// RefreshHeight.
float RowTree::HeightAt(int32 index) const
{
	if (index < 0 || index >= mTotal.rows)
		return 0;
	const Place place = Locate(KEY_ROWS, index);
	return place.leaf->heights[place.slot];
}

uint32 RowTree::LevelAt(int32 index) const
{
	if (index < 0 || index >= mTotal.rows)
		return 0;
	const Place place = Locate(KEY_ROWS, index);
	return place.leaf->levels[place.slot];
}

bool RowTree::IsVisible(int32 index) const
{
	return VisibleIndexAt(index) >= 0;
}

RowTree::Place RowTree::FindBefore(const Place& at, uint32 level) const
{
	// The last row before the place whose level is below the given one: back
	// through the leaf, then up until a sibling before holds such a row, then
	// down along the last child that holds one. No leaf when there is none.
	if (level == 0)
		return Place();
	const Leaf* leaf = at.leaf;
	for (int slot = at.slot - 1; slot >= 0; slot--) {
		if (leaf->levels[slot] < level) {
			// If the place is index 12 in slot 5 and the row found is in slot 3, its index is 10.
			Place place = at;
			place.index -= at.slot - slot;
			place.slot = slot;
			return place;
		}
	}
	const Node* node = leaf;
	while (node->parent != nullptr) {
		const Inner* parent = node->parent;
		for (int slot = node->slot - 1; slot >= 0; slot--) {
			// The smallest level lets whole subtrees be skipped. It also bounds the two searches
			// below, which have no check of their own: a child whose minLevel is below the level
			// must hold such a row, so these sums have to be exact.
			if (parent->minLevels[slot] >= level)
				continue;
			const Node* down = parent->children[slot];
			while (!down->leaf) {
				const Inner* inner = static_cast<const Inner*>(down);
				int last = inner->count - 1;
				while (inner->minLevels[last] >= level)
					last--;
				down = inner->children[last];
			}
			const Leaf* found = static_cast<const Leaf*>(down);
			int last = found->count - 1;
			while (found->levels[last] >= level)
				last--;
			return PlaceOf(found, last);
		}
		node = parent;
	}
	return Place();
}

int32 RowTree::FindFrom(const Place& at, uint32 level) const
{
	// The first row from the place on whose level is at most the given one,
	// the mirror of FindBefore; CountRows when there is none.
	const Leaf* leaf = at.leaf;
	for (int slot = at.slot; slot < leaf->count; slot++) {
		if (leaf->levels[slot] <= level)
			return at.index + (slot - at.slot);
	}
	// SubtreeEnd may pass a slot just behind its leaf; the place is then the first row of the next
	// leaf, and at.index is already its index.
	if (at.slot >= leaf->count && leaf->next != nullptr && leaf->next->levels[0] <= level)
		return at.index;
	const Node* node = leaf;
	while (node->parent != nullptr) {
		const Inner* parent = node->parent;
		for (int slot = node->slot + 1; slot < parent->count; slot++) {
			if (parent->minLevels[slot] > level)
				continue;
			const Node* down = parent->children[slot];
			while (!down->leaf) {
				const Inner* inner = static_cast<const Inner*>(down);
				int first = 0;
				while (inner->minLevels[first] > level)
					first++;
				down = inner->children[first];
			}
			const Leaf* found = static_cast<const Leaf*>(down);
			int first = 0;
			while (found->levels[first] > level)
				first++;
			return PlaceOf(found, first).index;
		}
		node = parent;
	}
	return mTotal.rows;
}

// For levels 0, 1, 2, 1, 0 the subtree of row 1 ends at 3: row 2 is deeper, row 3 is of the same
// level. The result is the index behind the last subitem, so index + 1 means there are none.
int32 RowTree::SubtreeEnd(int32 index) const
{
	if (index < 0 || index >= mTotal.rows)
		return index < 0 ? 0 : mTotal.rows;
	Place next = Locate(KEY_ROWS, index);
	const uint32 level = next.leaf->levels[next.slot];
	next.slot++;
	next.index++;
	return FindFrom(next, level);
}

// The nearest row before it with a smaller level, which need not be smaller by just one. Rows of
// level 0 have no superitem and give -1.
int32 RowTree::Superitem(int32 index) const
{
	if (index <= 0 || index >= mTotal.rows)
		return -1;
	const Place row = Locate(KEY_ROWS, index);
	const Place super = FindBefore(row, row.leaf->levels[row.slot]);
	return super.leaf != nullptr ? super.index : -1;
}

// Moves the rows from "keep" on into a new leaf to the right, which stays empty when keep equals
// the count. The sum of the left leaf is stale afterwards if it already had a parent, so the
// callers must run RefreshUp.
RowTree::Leaf* RowTree::SplitLeaf(Leaf* leaf, int keep)
{
	Leaf* right = new Leaf;
	mLeaves++;
	const int moved = leaf->count - keep;
	std::copy(leaf->items + keep, leaf->items + leaf->count, right->items);
	std::copy(leaf->heights + keep, leaf->heights + leaf->count, right->heights);
	std::copy(leaf->levels + keep, leaf->levels + leaf->count, right->levels);
	std::copy(leaf->hidden + keep, leaf->hidden + leaf->count, right->hidden);
	right->count = moved;
	leaf->count = keep;
	// The items' way back to their leaf must follow the move, or IndexOf would search the wrong
	// leaf.
	for (int slot = 0; slot < moved; slot++)
		Attach(right->items[slot], right);
	right->prev = leaf;
	right->next = leaf->next;
	if (leaf->next != nullptr)
		leaf->next->prev = right;
	leaf->next = right;
	InsertChild(leaf, right);
	return right;
}

// Puts the child directly behind "after", splitting full parents on the way up. A root has no
// parent, so a new root is made above it; only here does the tree get deeper.
void RowTree::InsertChild(Node* after, Node* child)
{
	Inner* parent = after->parent;
	if (parent == nullptr) {
		Inner* root = new Inner;
		mInners++;
		root->children[0] = after;
		root->children[1] = child;
		root->SetSum(0, Summarize(after));
		root->SetSum(1, Summarize(child));
		root->count = 2;
		after->parent = root;
		after->slot = 0;
		child->parent = root;
		child->slot = 1;
		mRoot = root;
		return;
	}
	if (parent->count == CAPACITY) {
		Inner* right = new Inner;
		mInners++;
		// The move reads the old count, so the counts are set after it.
		parent->MoveSlots(HALF, 0, right);
		right->count = CAPACITY - HALF;
		parent->count = HALF;
		// This may split further levels, and gives the parent a parent if it was the root, which
		// the next step relies on.
		InsertChild(parent, right);
		// The parent lost half of its children: its sum above is stale.
		parent->parent->SetSum(parent->slot, Summarize(parent));
		// The split may have moved "after" into the right half, so its parent is read again.
		parent = after->parent;
	}
	const int slot = after->slot + 1;
	parent->MoveSlots(slot, slot + 1, parent);
	parent->count++;
	parent->children[slot] = child;
	parent->SetSum(slot, Summarize(child));
	child->parent = parent;
	child->slot = slot;
}

bool RowTree::ShownAt(const Place& at, uint32 level) const
{
	// Whether a row of that level would be shown at the place. A row of the
	// same level just before it has the same superitem, and so its fate.
	if (level == 0)
		return true;
	const Leaf* leaf = at.leaf;
	int slot = at.slot - 1;
	if (slot < 0 && leaf->prev != nullptr) {
		leaf = leaf->prev;
		slot = leaf->count - 1;
	}
	if (slot >= 0 && leaf->levels[slot] == level)
		return !leaf->hidden[slot];
	// A row without a superitem is shown whatever its level, for instance a row of level 2 put at
	// the very top.
	const Place super = FindBefore(at, level);
	return super.leaf == nullptr
		|| (!super.leaf->hidden[super.slot] && Expanded(super.leaf->items[super.slot]));
}

// Splits a full leaf and redirects the caller's leaf and slot to where the row now belongs; a leaf
// with room is left alone.
void RowTree::MakeRoom(Leaf** leaf, int* slot)
{
	if ((*leaf)->count < CAPACITY)
		return;
	// At the end of the list the full leaf stays full and an empty one is started. Elsewhere it is
	// halved, so that both halves have room.
	const bool append = *slot == CAPACITY && (*leaf)->next == nullptr;
	Leaf* left = *leaf;
	Leaf* right = SplitLeaf(left, append ? CAPACITY : HALF);
	RefreshUp(left);
	RefreshUp(right);
	// A slot of HALF + 3 becomes slot 3 of the right leaf, while a slot of exactly HALF stays at
	// the end of the left one. In the append case the slot is CAPACITY and must go to the empty
	// leaf.
	if (*slot > left->count || left->count == CAPACITY) {
		*slot -= left->count;
		*leaf = right;
	}
}

// Inserts many rows with a single visibility decision when they share one level and adopt no rows
// behind them; other runs go row by row. A count of 0 succeeds, and a null item or one already in
// a tree refuses the run before anything is changed.
bool RowTree::InsertRun(BListItem* const* items, int32 count, int32 index)
{
	if (count <= 0 || index < 0 || index > mTotal.rows)
		return count == 0;
	for (int32 i = 0; i < count; i++) {
		if (items[i] == nullptr || items[i]->mRowLeaf != nullptr)
			return false;
	}
	const uint32 level = mFlat ? 0 : items[0]->OutlineLevel();
	bool oneLevel = true;
	for (int32 i = 1; i < count && !mFlat; i++)
		oneLevel = oneLevel && items[i]->OutlineLevel() == level;
	if (mRoot == nullptr || !oneLevel)
		return InsertEach(items, count, index);
	const Place place = Locate(KEY_ROWS, index);
	// The rows behind are deeper than the run, so its last row would become their superitem and
	// their visibility could change. Insert handles that.
	if (!mFlat && FindFrom(place, level) > index)
		return InsertEach(items, count, index);
	InvalidateCursors();
	// Each row after the first follows one of its own level, so all share
	// the first one's fate.
	const bool shown = ShownAt(place, level);
	Leaf* leaf = place.leaf;
	int slot = place.slot;
	for (int32 i = 0; i < count;) {
		MakeRoom(&leaf, &slot);
		// As many as the leaf has room for, the rows behind them moved once.
		const int fits = std::min<int32>(CAPACITY - leaf->count, count - i);
		const int end = leaf->count;
		// Copied from the back, because source and target overlap. The gap is as wide as the rows
		// about to go in, and the loop below fills it completely.
		std::copy_backward(leaf->items + slot, leaf->items + end, leaf->items + end + fits);
		std::copy_backward(leaf->heights + slot, leaf->heights + end, leaf->heights + end + fits);
		std::copy_backward(leaf->levels + slot, leaf->levels + end, leaf->levels + end + fits);
		std::copy_backward(leaf->hidden + slot, leaf->hidden + end, leaf->hidden + end + fits);
		for (int k = 0; k < fits; k++, i++, slot++) {
			BListItem* item = items[i];
			leaf->items[slot] = item;
			leaf->heights[slot] = item->Height();
			leaf->levels[slot] = level;
			leaf->hidden[slot] = !shown;
			item->mRowLeaf = leaf;
			leaf->count++;
			// MakeRoom has refreshed the sums after any split, so they are exact here and adding
			// the one row is enough.
			GrowUp(leaf, leaf->heights[slot], shown, level);
		}
	}
	return true;
}

bool RowTree::InsertEach(BListItem* const* items, int32 count, int32 index)
{
	for (int32 i = 0; i < count; i++) {
		if (!Insert(items[i], index + i))
			return false;
	}
	return true;
}

// Refuses a null item, an item already in a tree and an index out of range; an index equal to the
// number of rows appends.
bool RowTree::Insert(BListItem* item, int32 index)
{
	if (item == nullptr || item->mRowLeaf != nullptr || index < 0 || index > mTotal.rows)
		return false;
	// An empty leaf serves as the first root, so that Locate has something to descend.
	if (mRoot == nullptr) {
		mFirst = new Leaf;
		mLeaves++;
		mRoot = mFirst;
	}
	InvalidateCursors();
	// The new row is shown when its superitem is shown and expanded; the
	// rows after it of a deeper level become its subitems and may change.
	const uint32 level = mFlat ? 0 : item->OutlineLevel();
	const Place place = Locate(KEY_ROWS, index);
	const bool shown = ShownAt(place, level);
	// Asked before the row goes in: the rows from index up to here are deeper and will have it as
	// an ancestor.
	const int32 adopted = mFlat ? index : FindFrom(place, level);

	Leaf* leaf = place.leaf;
	int slot = place.slot;
	bool split = false;
	if (leaf->count == CAPACITY) {
		const bool append = slot == CAPACITY && leaf->next == nullptr;
		Leaf* right = SplitLeaf(leaf, append ? CAPACITY : HALF);
		split = true;
		if (slot > leaf->count || leaf->count == CAPACITY) {
			slot -= leaf->count;
			// The left leaf lost rows in the split; its sum is corrected here because the refresh
			// below starts from the right leaf.
			RefreshUp(leaf);
			leaf = right;
		}
	}
	const int count = leaf->count;
	std::copy_backward(leaf->items + slot, leaf->items + count, leaf->items + count + 1);
	std::copy_backward(leaf->heights + slot, leaf->heights + count, leaf->heights + count + 1);
	std::copy_backward(leaf->levels + slot, leaf->levels + count, leaf->levels + count + 1);
	std::copy_backward(leaf->hidden + slot, leaf->hidden + count, leaf->hidden + count + 1);
	leaf->items[slot] = item;
	leaf->heights[slot] = item->Height();
	leaf->levels[slot] = level;
	leaf->hidden[slot] = !shown;
	leaf->count++;
	item->mRowLeaf = leaf;
	if (split)
		RefreshUp(leaf);
	else
		GrowUp(leaf, leaf->heights[slot], shown, level);
	// The adopted rows have moved back by one. With index 2 and adopted 5 they were rows 2 to 4
	// and are now 3 to 5, so the range is 3 up to 6, the end excluded.
	if (adopted > index)
		RecomputeVisibility(index + 1, adopted + 1);
	return true;
}

// Unlinks and deletes an empty node, and its parents too as far as they become empty. Inner nodes
// don't delete their children here, so the node must have none left. Parent and slot are read
// first, as the node is gone afterwards.
void RowTree::RemoveNode(Node* node)
{
	Inner* parent = node->parent;
	const int slot = node->slot;
	if (node->leaf) {
		Leaf* leaf = static_cast<Leaf*>(node);
		if (leaf->prev != nullptr)
			leaf->prev->next = leaf->next;
		else
			mFirst = leaf->next;
		if (leaf->next != nullptr)
			leaf->next->prev = leaf->prev;
		delete leaf;
		mLeaves--;
	} else {
		delete static_cast<Inner*>(node);
		mInners--;
	}
	if (parent == nullptr) {
		mRoot = nullptr;
		mFirst = nullptr;
		mTotal = Summary();
		return;
	}
	// Closes the gap before the count drops, as MoveSlots counts from the old value.
	parent->MoveSlots(slot + 1, slot, parent);
	parent->count--;
	if (parent->count == 0)
		RemoveNode(parent);
	else
		RefreshUp(parent);
}

void RowTree::MergeSparse(Leaf* leaf)
{
	// Joins a sparse leaf with a neighbour under the same parent, so that
	// removals do not leave a trail of nearly empty leaves.
	if (leaf->count >= SPARSE || leaf->parent == nullptr)
		return;
	// The neighbour before is preferred, otherwise the one behind; the rows always go into the
	// left of the two.
	Leaf* left = leaf->prev != nullptr && leaf->prev->parent == leaf->parent ? leaf->prev : leaf;
	Leaf* right = left == leaf ? leaf->next : leaf;
	// Joined only up to three quarters of a leaf, so that the next few inserts don't split it
	// again. With a capacity of 64, for example, that is 48 rows.
	if (right == nullptr || right->parent != left->parent || left->count + right->count > HALF + SPARSE)
		return;
	const int count = left->count;
	std::copy(right->items, right->items + right->count, left->items + count);
	std::copy(right->heights, right->heights + right->count, left->heights + count);
	std::copy(right->levels, right->levels + right->count, left->levels + count);
	std::copy(right->hidden, right->hidden + right->count, left->hidden + count);
	left->count += right->count;
	for (int slot = count; slot < left->count; slot++)
		Attach(left->items[slot], left);
	right->count = 0;
	RemoveNode(right);
	// RemoveNode summed the parent with the left leaf's old sum, so the path is refreshed again
	// with the rows it took over.
	RefreshUp(left);
}

// Drops roots with a single child, which would only lengthen each descent. The loop is needed
// because the child may have just one child as well.
void RowTree::ShrinkRoot()
{
	while (mRoot != nullptr && !mRoot->leaf && mRoot->count == 1) {
		Inner* old = static_cast<Inner*>(mRoot);
		mRoot = old->children[0];
		mRoot->parent = nullptr;
		delete old;
		mInners--;
	}
}

// Takes out only this row and hands its item back, detached and not deleted; null if the index is
// out of range or the row's item was forgotten. Its subitems stay and fall to whatever superitem
// now precedes them.
BListItem* RowTree::Remove(int32 index)
{
	if (index < 0 || index >= mTotal.rows)
		return nullptr;
	InvalidateCursors();
	// Found while the row is still there, as its level decides where the subtree ends.
	const int32 end = mFlat ? index + 1 : SubtreeEnd(index);
	const Place place = Locate(KEY_ROWS, index);
	Leaf* leaf = place.leaf;
	const int slot = place.slot;
	BListItem* item = leaf->items[slot];
	const int count = leaf->count;
	std::copy(leaf->items + slot + 1, leaf->items + count, leaf->items + slot);
	std::copy(leaf->heights + slot + 1, leaf->heights + count, leaf->heights + slot);
	std::copy(leaf->levels + slot + 1, leaf->levels + count, leaf->levels + slot);
	std::copy(leaf->hidden + slot + 1, leaf->hidden + count, leaf->hidden + slot);
	leaf->count--;
	Attach(item, nullptr);
	if (leaf->count == 0) {
		RemoveNode(leaf);
	} else {
		RefreshUp(leaf);
		MergeSparse(leaf);
	}
	ShrinkRoot();
	// The former subitems have moved up by one: with index 2 and end 5 they were rows 3 and 4 and
	// are now 2 and 3, so the range is 2 up to 4, the end excluded.
	if (end > index + 1)
		RecomputeVisibility(index, end - 1);
	return item;
}

// Detaches the items and deletes the nodes, but leaves the root and the counters as they are;
// Clear resets those.
void RowTree::DeleteTree(Node* node)
{
	if (node->leaf) {
		Leaf* leaf = static_cast<Leaf*>(node);
		for (int slot = 0; slot < leaf->count; slot++)
			Attach(leaf->items[slot], nullptr);
		delete leaf;
		return;
	}
	Inner* inner = static_cast<Inner*>(node);
	for (int slot = 0; slot < inner->count; slot++)
		DeleteTree(inner->children[slot]);
	delete inner;
}

void RowTree::Clear()
{
	InvalidateCursors();
	if (mRoot != nullptr)
		DeleteTree(mRoot);
	mRoot = nullptr;
	mFirst = nullptr;
	mTotal = Summary();
	mLeaves = 0;
	mInners = 0;
}

// Exchanges the contents in constant time. Items point to leaves, not to a tree, so none has to be
// touched. The flat mode is not exchanged, so both trees need the same one.
void RowTree::Swap(RowTree& other)
{
	InvalidateCursors();
	other.InvalidateCursors();
	std::swap(mRoot, other.mRoot);
	std::swap(mFirst, other.mFirst);
	std::swap(mTotal, other.mTotal);
	std::swap(mLeaves, other.mLeaves);
	std::swap(mInners, other.mInners);
}

// Fetches the item's height again and tells whether it changed. Indices stay the same, so the
// cursors remain valid.
bool RowTree::RefreshHeight(int32 index)
{
	if (index < 0 || index >= mTotal.rows)
		return false;
	const Place place = Locate(KEY_ROWS, index);
	const BListItem* item = place.leaf->items[place.slot];
	if (item == nullptr)
		return false;
	const float height = item->Height();
	if (place.leaf->heights[place.slot] == height)
		return false;
	place.leaf->heights[place.slot] = height;
	RefreshUp(place.leaf);
	return true;
}

// To be called once a row has been expanded or collapsed. The row itself keeps its state; only the
// rows below it are recomputed.
void RowTree::RefreshSubtree(int32 index)
{
	if (mFlat || index < 0 || index >= mTotal.rows)
		return;
	const Place place = Locate(KEY_ROWS, index);
	// Under a hidden row everything stays hidden, whatever the flag says.
	if (place.leaf->hidden[place.slot])
		return;
	RecomputeVisibility(index + 1, SubtreeEnd(index));
}

void RowTree::RecomputeVisibility(int32 from, int32 to)
{
	if (from >= to)
		return;
	InvalidateCursors();
	// The open rows above: a row is shown when its superitem is shown and
	// expanded. The chain of superitems of the row before the range holds
	// every superitem of the range that lies before it.
	struct Open {
		uint32 level;
		bool shown;
		const BListItem* item;
		// Whether subitems of this row are shown: a collapsed or hidden row hides them, and so
		// does one without an item.
		bool Expanded() const { return shown && RowTree::Expanded(item); }
	};
	std::vector<Open> chain;
	// Collects the row before the range and its superitems from the inside out, such as levels 2,
	// 1, 0; the reversal puts the innermost at the back, where the loop below looks.
	Place above = from > 0 ? Locate(KEY_ROWS, from - 1) : Place();
	while (above.leaf != nullptr) {
		const uint32 level = above.leaf->levels[above.slot];
		chain.push_back({level, !above.leaf->hidden[above.slot], above.leaf->items[above.slot]});
		above = FindBefore(above, level);
	}
	std::reverse(chain.begin(), chain.end());

	const Place place = Locate(KEY_ROWS, from);
	int32 left = to - from;
	for (Leaf* leaf = place.leaf; leaf != nullptr && left > 0; leaf = leaf->next) {
		bool changed = false;
		for (int slot = leaf == place.leaf ? place.slot : 0; slot < leaf->count && left > 0;
				slot++, left--) {
			const uint32 level = leaf->levels[slot];
			// Rows of the same or a deeper level can't be the superitem. With levels 0, 1, 2 open,
			// a row of level 1 drops 2 and 1 and is judged by the row of level 0.
			while (!chain.empty() && chain.back().level >= level)
				chain.pop_back();
			const bool shown = chain.empty() || chain.back().Expanded();
			// The two flags are opposites, so being equal means the stored one is out of date.
			if (leaf->hidden[slot] == shown) {
				leaf->hidden[slot] = !shown;
				changed = true;
			}
			chain.push_back({level, shown, leaf->items[slot]});
		}
		// One refresh for a whole leaf, and none for a leaf where nothing changed.
		if (changed)
			RefreshUp(leaf);
	}
}

// Counts the tree and its nodes at full size, however many slots are in use; the items are not
// included.
size_t RowTree::MemoryUsage() const
{
	return sizeof(*this) + mLeaves * sizeof(Leaf) + mInners * sizeof(Inner);
}
