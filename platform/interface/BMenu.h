#pragma once
// A menu: entries in a column (or a row, for a menu bar), shown by the
// desktop's own menus. The menu owns its items.
#include "platform/interface/BView.h"
#include "platform/support/BList.h"

class BMenuItem;
class BMessenger;
class BMenuState;

class BMenu : public BView {
public:
	explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	~BMenu() override;

	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	bool AddItem(BMenu* submenu);
	bool AddItem(BMenu* submenu, int32 index);
	bool AddSeparatorItem();
	// The removed item is the caller's; the first form deletes nothing either.
	bool RemoveItem(BMenuItem* item);
	BMenuItem* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count, bool deleteItems = false);
	BMenuItem* ItemAt(int32 index) const;
	BMenu* SubmenuAt(int32 index) const;
	int32 CountItems() const;
	int32 IndexOf(BMenuItem* item) const;
	int32 IndexOf(BMenu* menu) const;
	BMenuItem* FindItem(const char* label) const;
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindMarked() const;
	status_t SetTargetForItems(BHandler* target);
	status_t SetTargetForItems(BMessenger messenger);
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return mEnabled; }
	virtual void SetRadioMode(bool on) { mRadio = on; }
	bool IsRadioMode() const { return mRadio; }
	virtual void SetLabelFromMarked(bool on) { mLabelFromMarked = on; }
	bool IsLabelFromMarked() const { return mLabelFromMarked; }
	menu_layout Layout() const { return mLayout; }
	BMenuItem* Superitem() const { return mSuperitem; }
	BMenu* Supermenu() const;

protected:
	// Called when the menu's contents changed, so the widgets can follow.
	virtual void ItemsChanged();

private:
	friend class BMenuItem;
	friend class BMenuState;
	BList mItems;
	BMenuItem* mSuperitem = nullptr;
	BMenuState* mMenuState;
	menu_layout mLayout;
	bool mEnabled = true;
	bool mRadio = false;
	bool mLabelFromMarked = false;
};
