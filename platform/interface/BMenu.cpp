/*
 * Holds a menu's items and turns the tree of menus into Qt menus. Fill walks the items, calls
 * itself for submenus and connects the remaining entries to Choose, which sends the item's
 * message. The links mMenu and mSuperitem lead from an item up to the outermost menu; ItemsChanged
 * climbs them, so a class that overrides it there hears of changes at any depth.
 */
#include "platform/interface/BMenu.h"

#include <QMenu>
#include <cstring>

#include "platform/app/BMessage.h"
#include "platform/interface/BMenuItem.h"
#include "platform/interface/BSeparatorItem.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/MenuPrivate.h"
#include "platform/interface/QtConvert.h"

void BMenuState::Fill(BMenu* menu, QMenu* into, BWindow* window, bool invoke)
{
	into->setEnabled(menu->IsEnabled());
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (item->IsSeparator()) {
			into->addSeparator();
			continue;
		}
		if (BMenu* submenu = item->Submenu()) {
			QMenu* sub = into->addMenu(qt_convert::text(item->Label()));
			sub->setEnabled(item->IsEnabled());
			Fill(submenu, sub, window, invoke);
			continue;
		}
		QAction* action = BMenuItemState::Action(item, into);
		into->addAction(action);
		// The window's widget gets the action as well, so the shortcut is heard from the window
		// and not just inside the menu.
		if (window != nullptr && window->NativeWidget() != nullptr && !action->shortcut().isEmpty())
			window->NativeWidget()->addAction(action);
		// If the action was already connected by an earlier fill, one click would call Choose
		// twice without this.
		QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
		if (invoke)
			QObject::connect(action, &QAction::triggered, [item, window] { Choose(item, window); });
	}
}

// Source and index go into a copy, so the item's own message stays as it was. The item's target
// comes before the window; with neither, the message goes nowhere.
void BMenuState::Choose(BMenuItem* item, BWindow* window)
{
	if (item->Message() == nullptr)
		return;
	BMessage message(*item->Message());
	message.AddPointer("source", item);
	if (item->Menu() != nullptr)
		message.AddInt32("index", item->Menu()->IndexOf(item));
	if (item->HasTarget())
		item->Invoke(&message);
	else if (window != nullptr)
		window->PostMessage(&message);
}

BMenu::BMenu(const char* name, menu_layout layout)
	: BView(BRect(0, 0, 10, 10), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	mMenuState(nullptr), mLayout(layout)
{
}

BMenu::~BMenu()
{
	// Each item is taken out before it is deleted, so its mMenu is already null when its
	// destructor runs.
	while (CountItems() > 0)
		delete RemoveItem(CountItems() - 1);
}

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	// An item belongs to one menu at a time. On false nothing was linked, and the item is still
	// the caller's.
	if (item == nullptr || item->mMenu != nullptr || !mItems.AddItem(item, index))
		return false;
	item->mMenu = this;
	// Without this link, changes inside the submenu would stop there and not reach this menu.
	if (item->mSubmenu != nullptr)
		item->mSubmenu->mSuperitem = item;
	ItemsChanged();
	return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
	return AddItem(new BMenuItem(submenu));
}

bool BMenu::AddItem(BMenu* submenu, int32 index)
{
	return AddItem(new BMenuItem(submenu), index);
}

bool BMenu::AddSeparatorItem()
{
	return AddItem(new BSeparatorItem);
}

bool BMenu::RemoveItem(BMenuItem* item)
{
	if (item == nullptr || !mItems.RemoveItem(item))
		return false;
	item->mMenu = nullptr;
	ItemsChanged();
	return true;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
	BMenuItem* item = ItemAt(index);
	if (item != nullptr)
		RemoveItem(item);
	return item;
}

bool BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
	// The same index is used each time because later items move down: index 2 and count 3 take out
	// the items first at 2, 3 and 4. Running out of items gives false, with the earlier ones
	// already removed.
	for (int32 i = 0; i < count; i++) {
		BMenuItem* item = RemoveItem(index);
		if (item == nullptr)
			return false;
		if (deleteItems)
			delete item;
	}
	return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	return static_cast<BMenuItem*>(mItems.ItemAt(index));
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != nullptr ? item->Submenu() : nullptr;
}

int32 BMenu::CountItems() const
{
	return mItems.CountItems();
}

int32 BMenu::IndexOf(BMenuItem* item) const
{
	return mItems.IndexOf(item);
}

int32 BMenu::IndexOf(BMenu* menu) const
{
	for (int32 i = 0; i < CountItems(); i++)
		if (SubmenuAt(i) == menu)
			return i;
	return -1;
}

// Searches depth first: a match inside a submenu wins over one in a later item of this menu. A
// null label finds nothing.
BMenuItem* BMenu::FindItem(const char* label) const
{
	for (int32 i = 0; i < CountItems(); i++) {
		BMenuItem* item = ItemAt(i);
		if (label != nullptr && strcmp(item->Label(), label) == 0)
			return item;
		if (item->Submenu() != nullptr)
			if (BMenuItem* found = item->Submenu()->FindItem(label))
				return found;
	}
	return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
	for (int32 i = 0; i < CountItems(); i++) {
		BMenuItem* item = ItemAt(i);
		// Items without a message are passed over, so a search for command 0 matches only a
		// message that carries 0.
		if (item->Message() != nullptr && item->Command() == command)
			return item;
		if (item->Submenu() != nullptr)
			if (BMenuItem* found = item->Submenu()->FindItem(command))
				return found;
	}
	return nullptr;
}

// Looks at this menu's own items; marks inside submenus do not count.
BMenuItem* BMenu::FindMarked() const
{
	for (int32 i = 0; i < CountItems(); i++)
		if (ItemAt(i)->IsMarked())
			return ItemAt(i);
	return nullptr;
}

// Reaches the direct items only; those inside submenus keep their targets.
status_t BMenu::SetTargetForItems(BHandler* target)
{
	for (int32 i = 0; i < CountItems(); i++)
		ItemAt(i)->SetTarget(target);
	return B_OK;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
	for (int32 i = 0; i < CountItems(); i++)
		ItemAt(i)->SetTarget(messenger);
	return B_OK;
}

void BMenu::SetEnabled(bool enabled)
{
	mEnabled = enabled;
	ItemsChanged();
}

BMenu* BMenu::Supermenu() const
{
	return mSuperitem != nullptr ? mSuperitem->Menu() : nullptr;
}

void BMenu::ItemsChanged()
{
	if (BMenu* parent = Supermenu())
		parent->ItemsChanged();
}
