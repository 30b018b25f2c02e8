#pragma once
// An ordered list of untyped pointers; it owns none of them.
#include <vector>

#include "platform/support/SupportDefs.h"

class BList {
public:
	explicit BList(int32 blockSize = 20);
	BList(const BList& other) = default;
	BList& operator=(const BList& other) = default;
	virtual ~BList();

	bool AddItem(void* item);
	bool AddItem(void* item, int32 index);
	bool AddList(const BList* list);
	bool RemoveItem(void* item);
	void* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count);
	bool ReplaceItem(int32 index, void* item);
	void MakeEmpty();

	void* ItemAt(int32 index) const;
	void* FirstItem() const;
	void* LastItem() const;
	void* ItemAtFast(int32 index) const { return mItems[index]; }
	bool HasItem(void* item) const;
	int32 IndexOf(void* item) const;
	int32 CountItems() const { return static_cast<int32>(mItems.size()); }
	bool IsEmpty() const { return mItems.empty(); }
	void** Items() { return mItems.data(); }

	// Sorts with a comparison that receives pointers to two elements.
	void SortItems(int (*compare)(const void*, const void*));

private:
	std::vector<void*> mItems;
};
