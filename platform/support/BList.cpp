/*
 * Keeps untyped pointers in a vector and checks each index before using it, so a bad one gives
 * false or nullptr. Removing or clearing drops the pointers only; the objects stay the caller's to
 * free. Searches compare addresses, not what they point at.
 */
#include "platform/support/BList.h"

#include <algorithm>

BList::BList(int32 blockSize)
{
	mItems.reserve(blockSize > 0 ? static_cast<size_t>(blockSize) : 0);
}

BList::~BList() = default;

bool BList::AddItem(void* item)
{
	mItems.push_back(item);
	return true;
}

bool BList::AddItem(void* item, int32 index)
{
	// An index equal to the count is allowed and appends.
	if (index < 0 || index > CountItems())
		return false;
	mItems.insert(mItems.begin() + index, item);
	return true;
}

bool BList::AddList(const BList* list)
{
	if (list == nullptr)
		return false;
	mItems.insert(mItems.end(), list->mItems.begin(), list->mItems.end());
	return true;
}

bool BList::RemoveItem(void* item)
{
	// With duplicates, the first match alone goes.
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	mItems.erase(mItems.begin() + index);
	return true;
}

void* BList::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	void* item = mItems[index];
	mItems.erase(mItems.begin() + index);
	return item;
}

bool BList::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || count < 0 || index > CountItems())
		return false;
	// A count past the end is clipped: with 5 items, index 3 and count 10 remove items 3 and 4.
	int32 end = std::min(CountItems(), index + count);
	mItems.erase(mItems.begin() + index, mItems.begin() + end);
	return true;
}

bool BList::ReplaceItem(int32 index, void* item)
{
	if (index < 0 || index >= CountItems())
		return false;
	mItems[index] = item;
	return true;
}

void BList::MakeEmpty()
{
	mItems.clear();
}

void* BList::ItemAt(int32 index) const
{
	// A stored null pointer gives the same answer as a bad index.
	if (index < 0 || index >= CountItems())
		return nullptr;
	return mItems[index];
}

void* BList::FirstItem() const
{
	return mItems.empty() ? nullptr : mItems.front();
}

void* BList::LastItem() const
{
	return mItems.empty() ? nullptr : mItems.back();
}

bool BList::HasItem(void* item) const
{
	return IndexOf(item) >= 0;
}

int32 BList::IndexOf(void* item) const
{
	auto found = std::find(mItems.begin(), mItems.end(), item);
	return found == mItems.end() ? -1 : static_cast<int32>(found - mItems.begin());
}

void BList::SortItems(int (*compare)(const void*, const void*))
{
	// The comparison gets the addresses of the two pointers, as with qsort, so it must dereference
	// once to reach the items. Items that compare equal keep their order.
	std::stable_sort(mItems.begin(), mItems.end(),
		[compare](void* a, void* b) { return compare(&a, &b) < 0; });
}
