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

}

RowTree::RowTree(bool flat)
	: mFlat(flat)
{
}

RowTree::~RowTree()
{
	Clear();
}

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
		const Summary& child = inner->sums[slot];
		sum.rows += child.rows;
		sum.visible += child.visible;
		sum.height += child.height;
		sum.minLevel = std::min(sum.minLevel, child.minLevel);
	}
	return sum;
}

int RowTree::SlotOf(const Inner* parent, const Node* child)
{
	for (int slot = 0; slot < parent->count; slot++) {
		if (parent->children[slot] == child)
			return slot;
	}
	return -1;
}

void RowTree::RefreshUp(Node* node)
{
	Summary sum = Summarize(node);
	while (node->parent != nullptr) {
		Inner* parent = node->parent;
		parent->sums[SlotOf(parent, node)] = sum;
		sum = Summarize(parent);
		node = parent;
	}
	mTotal = sum;
}

RowTree::Place RowTree::Locate(TKey key, double target) const
{
	// Descends to the row that the target falls on; a target at the very end
	// of the rows gives the place behind the last row.
	Place place;
	const Node* node = mRoot;
	while (!node->leaf) {
		const Inner* inner = static_cast<const Inner*>(node);
		int slot = 0;
		for (; slot < inner->count - 1; slot++) {
			const Summary& sum = inner->sums[slot];
			const double measure = key == KEY_ROWS ? sum.rows
				: key == KEY_VISIBLE ? sum.visible : sum.height;
			if (target < measure)
				break;
			target -= measure;
			place.index += sum.rows;
			place.visible += sum.visible;
			place.top += sum.height;
		}
		node = inner->children[slot];
	}
	const Leaf* leaf = static_cast<const Leaf*>(node);
	int slot = 0;
	for (; slot < leaf->count; slot++) {
		const bool shown = !leaf->hidden[slot];
		if (key == KEY_ROWS) {
			if (target < 1)
				break;
			target -= 1;
		} else if (shown) {
			const double measure = key == KEY_VISIBLE ? 1.0 : leaf->heights[slot];
			if (target < measure)
				break;
			target -= measure;
		}
		place.index++;
		if (shown) {
			place.visible++;
			place.top += leaf->heights[slot];
		}
	}
	place.leaf = const_cast<Leaf*>(leaf);
	place.slot = slot;
	return place;
}

RowTree::Place RowTree::PlaceOf(const Leaf* leaf, int slot) const
{
	Place place;
	place.leaf = const_cast<Leaf*>(leaf);
	place.slot = slot;
	for (int before = 0; before < slot; before++) {
		place.index++;
		if (!leaf->hidden[before]) {
			place.visible++;
			place.top += leaf->heights[before];
		}
	}
	const Node* node = leaf;
	while (node->parent != nullptr) {
		const Inner* parent = node->parent;
		const int mine = SlotOf(parent, node);
		for (int before = 0; before < mine; before++) {
			place.index += parent->sums[before].rows;
			place.visible += parent->sums[before].visible;
			place.top += parent->sums[before].height;
		}
		node = parent;
	}
	if (node != mRoot)
		place.leaf = nullptr;
	return place;
}

void RowTree::InvalidateCursors() const
{
	mRowCursor.leaf = nullptr;
	mVisibleCursor.leaf = nullptr;
}

BListItem* RowTree::Step(Cursor& cursor, TKey key, int32 target) const
{
	// A step to the next row, or the next shown one within a few leaves;
	// anything else descends from the root.
	if (cursor.leaf != nullptr && target == cursor.index + 1) {
		Leaf* leaf = cursor.leaf;
		int slot = cursor.slot;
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

int32 RowTree::VisibleIndexAt(int32 index) const
{
	if (index < 0 || index >= mTotal.rows)
		return -1;
	const Place place = Locate(KEY_ROWS, index);
	return place.leaf->hidden[place.slot] ? -1 : place.visible;
}

int32 RowTree::IndexAtVisible(int32 visibleIndex) const
{
	if (visibleIndex < 0 || visibleIndex >= mTotal.visible)
		return -1;
	return Locate(KEY_VISIBLE, visibleIndex).index;
}

double RowTree::VisibleTop(int32 visibleIndex) const
{
	if (visibleIndex <= 0 || mRoot == nullptr)
		return 0;
	if (visibleIndex >= mTotal.visible)
		return mTotal.height;
	return Locate(KEY_VISIBLE, visibleIndex).top;
}

int32 RowTree::VisibleIndexAtOffset(double offset) const
{
	if (offset < 0 || offset >= mTotal.height)
		return -1;
	const Place place = Locate(KEY_HEIGHT, offset);
	return place.slot < place.leaf->count ? place.visible : -1;
}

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

RowTree::Place RowTree::FindBefore(int32 index, uint32 level) const
{
	// The last row before index whose level is below the given one: back
	// through the leaf, then up until a sibling before holds such a row, then
	// down along the last child that holds one. No leaf when there is none.
	if (index <= 0 || level == 0 || index > mTotal.rows)
		return Place();
	Place place = Locate(KEY_ROWS, index - 1);
	const Leaf* leaf = place.leaf;
	for (int slot = place.slot; slot >= 0; slot--) {
		if (leaf->levels[slot] < level) {
			place.index -= place.slot - slot;
			place.slot = slot;
			return place;
		}
	}
	const Node* node = leaf;
	while (node->parent != nullptr) {
		const Inner* parent = node->parent;
		for (int slot = SlotOf(parent, node) - 1; slot >= 0; slot--) {
			if (parent->sums[slot].minLevel >= level)
				continue;
			const Node* down = parent->children[slot];
			while (!down->leaf) {
				const Inner* inner = static_cast<const Inner*>(down);
				int last = inner->count - 1;
				while (inner->sums[last].minLevel >= level)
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

int32 RowTree::FindFrom(int32 index, uint32 level) const
{
	// The first row from index on whose level is at most the given one, the
	// mirror of FindBefore; CountRows when there is none.
	if (index >= mTotal.rows)
		return mTotal.rows;
	const Place place = Locate(KEY_ROWS, index);
	const Leaf* leaf = place.leaf;
	for (int slot = place.slot; slot < leaf->count; slot++) {
		if (leaf->levels[slot] <= level)
			return place.index + (slot - place.slot);
	}
	const Node* node = leaf;
	while (node->parent != nullptr) {
		const Inner* parent = node->parent;
		for (int slot = SlotOf(parent, node) + 1; slot < parent->count; slot++) {
			if (parent->sums[slot].minLevel > level)
				continue;
			const Node* down = parent->children[slot];
			while (!down->leaf) {
				const Inner* inner = static_cast<const Inner*>(down);
				int first = 0;
				while (inner->sums[first].minLevel > level)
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

int32 RowTree::SubtreeEnd(int32 index) const
{
	if (index < 0 || index >= mTotal.rows)
		return index < 0 ? 0 : mTotal.rows;
	return FindFrom(index + 1, LevelAt(index));
}

int32 RowTree::Superitem(int32 index) const
{
	if (index <= 0 || index >= mTotal.rows)
		return -1;
	const Place place = FindBefore(index, LevelAt(index));
	return place.leaf != nullptr ? place.index : -1;
}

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
	for (int slot = 0; slot < moved; slot++)
		right->items[slot]->mRowLeaf = right;
	right->prev = leaf;
	right->next = leaf->next;
	if (leaf->next != nullptr)
		leaf->next->prev = right;
	leaf->next = right;
	InsertChild(leaf, right);
	return right;
}

void RowTree::InsertChild(Node* after, Node* child)
{
	Inner* parent = after->parent;
	if (parent == nullptr) {
		Inner* root = new Inner;
		mInners++;
		root->children[0] = after;
		root->children[1] = child;
		root->sums[0] = Summarize(after);
		root->sums[1] = Summarize(child);
		root->count = 2;
		after->parent = root;
		child->parent = root;
		mRoot = root;
		return;
	}
	if (parent->count == CAPACITY) {
		Inner* right = new Inner;
		mInners++;
		std::copy(parent->children + HALF, parent->children + CAPACITY, right->children);
		std::copy(parent->sums + HALF, parent->sums + CAPACITY, right->sums);
		right->count = CAPACITY - HALF;
		parent->count = HALF;
		for (int slot = 0; slot < right->count; slot++)
			right->children[slot]->parent = right;
		InsertChild(parent, right);
		// The parent lost half of its children: its sum above is stale.
		parent->parent->sums[SlotOf(parent->parent, parent)] = Summarize(parent);
		parent = after->parent;
	}
	const int slot = SlotOf(parent, after) + 1;
	std::copy_backward(parent->children + slot, parent->children + parent->count,
		parent->children + parent->count + 1);
	std::copy_backward(parent->sums + slot, parent->sums + parent->count,
		parent->sums + parent->count + 1);
	parent->children[slot] = child;
	parent->sums[slot] = Summarize(child);
	parent->count++;
	child->parent = parent;
}

bool RowTree::Insert(BListItem* item, int32 index)
{
	if (item == nullptr || item->mRowLeaf != nullptr || index < 0 || index > mTotal.rows)
		return false;
	if (mRoot == nullptr) {
		mFirst = new Leaf;
		mLeaves++;
		mRoot = mFirst;
	}
	InvalidateCursors();
	// The new row is shown when its superitem is shown and expanded; the
	// rows after it of a deeper level become its subitems and may change.
	const uint32 level = mFlat ? 0 : item->OutlineLevel();
	const Place super = FindBefore(index, level);
	const bool shown = super.leaf == nullptr
		|| (!super.leaf->hidden[super.slot] && super.leaf->items[super.slot]->IsExpanded());
	const int32 adopted = mFlat ? index : FindFrom(index, level);

	Place place = Locate(KEY_ROWS, index);
	Leaf* leaf = place.leaf;
	int slot = place.slot;
	if (leaf->count == CAPACITY) {
		const bool append = slot == CAPACITY && leaf->next == nullptr;
		Leaf* right = SplitLeaf(leaf, append ? CAPACITY : HALF);
		if (slot > leaf->count || leaf->count == CAPACITY) {
			slot -= leaf->count;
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
	RefreshUp(leaf);
	if (adopted > index)
		RecomputeVisibility(index + 1, adopted + 1);
	return true;
}

void RowTree::RemoveNode(Node* node)
{
	Inner* parent = node->parent;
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
	const int slot = SlotOf(parent, node);
	std::copy(parent->children + slot + 1, parent->children + parent->count, parent->children + slot);
	std::copy(parent->sums + slot + 1, parent->sums + parent->count, parent->sums + slot);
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
	Leaf* left = leaf->prev != nullptr && leaf->prev->parent == leaf->parent ? leaf->prev : leaf;
	Leaf* right = left == leaf ? leaf->next : leaf;
	if (right == nullptr || right->parent != left->parent || left->count + right->count > HALF + SPARSE)
		return;
	const int count = left->count;
	std::copy(right->items, right->items + right->count, left->items + count);
	std::copy(right->heights, right->heights + right->count, left->heights + count);
	std::copy(right->levels, right->levels + right->count, left->levels + count);
	std::copy(right->hidden, right->hidden + right->count, left->hidden + count);
	left->count += right->count;
	for (int slot = count; slot < left->count; slot++)
		left->items[slot]->mRowLeaf = left;
	right->count = 0;
	RemoveNode(right);
	RefreshUp(left);
}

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

BListItem* RowTree::Remove(int32 index)
{
	if (index < 0 || index >= mTotal.rows)
		return nullptr;
	InvalidateCursors();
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
	item->mRowLeaf = nullptr;
	if (leaf->count == 0) {
		RemoveNode(leaf);
	} else {
		RefreshUp(leaf);
		MergeSparse(leaf);
	}
	ShrinkRoot();
	if (end > index + 1)
		RecomputeVisibility(index, end - 1);
	return item;
}

void RowTree::DeleteTree(Node* node)
{
	if (node->leaf) {
		Leaf* leaf = static_cast<Leaf*>(node);
		for (int slot = 0; slot < leaf->count; slot++)
			leaf->items[slot]->mRowLeaf = nullptr;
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

void RowTree::RefreshHeight(int32 index)
{
	if (index < 0 || index >= mTotal.rows)
		return;
	const Place place = Locate(KEY_ROWS, index);
	const float height = place.leaf->items[place.slot]->Height();
	if (place.leaf->heights[place.slot] == height)
		return;
	place.leaf->heights[place.slot] = height;
	RefreshUp(place.leaf);
}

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
		bool Expanded() const { return shown && item->IsExpanded(); }
	};
	std::vector<Open> chain;
	Place above = from > 0 ? Locate(KEY_ROWS, from - 1) : Place();
	while (above.leaf != nullptr) {
		const uint32 level = above.leaf->levels[above.slot];
		chain.push_back({level, !above.leaf->hidden[above.slot], above.leaf->items[above.slot]});
		above = FindBefore(above.index, level);
	}
	std::reverse(chain.begin(), chain.end());

	const Place place = Locate(KEY_ROWS, from);
	int32 left = to - from;
	for (Leaf* leaf = place.leaf; leaf != nullptr && left > 0; leaf = leaf->next) {
		bool changed = false;
		for (int slot = leaf == place.leaf ? place.slot : 0; slot < leaf->count && left > 0;
				slot++, left--) {
			const uint32 level = leaf->levels[slot];
			while (!chain.empty() && chain.back().level >= level)
				chain.pop_back();
			const bool shown = chain.empty() || chain.back().Expanded();
			if (leaf->hidden[slot] == shown) {
				leaf->hidden[slot] = !shown;
				changed = true;
			}
			chain.push_back({level, shown, leaf->items[slot]});
		}
		if (changed)
			RefreshUp(leaf);
	}
}

size_t RowTree::MemoryUsage() const
{
	return sizeof(*this) + mLeaves * sizeof(Leaf) + mInners * sizeof(Inner);
}
