/*
 * Shows a menu as a temporary QMenu and turns the action picked there back into its BMenuItem.
 * Both forms of Go end in the same blocking call, and the chosen item is invoked only if the
 * caller asked for that.
 */
#include "platform/interface/BPopUpMenu.h"

#include <QMenu>

#include "platform/interface/BMenuItem.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/MenuPrivate.h"

// The item whose action was chosen, in this menu or its submenus.
static BMenuItem* ItemFor(BMenu* menu, QAction* chosen)
{
	// A null action, as when the user dismisses the menu, matches nothing. An item with a submenu
	// is never the result itself; its submenu is searched instead.
	for (int32 i = 0; chosen != nullptr && i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (BMenu* submenu = item->Submenu()) {
			if (BMenuItem* found = ItemFor(submenu, chosen))
				return found;
		} else if (BMenuItemState::Existing(item) == chosen)
			return item;
	}
	return nullptr;
}

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked, menu_layout layout)
	: BMenu(name, layout)
{
	SetRadioMode(radioMode);
	SetLabelFromMarked(labelFromMarked);
}

BPopUpMenu::~BPopUpMenu()
{
}

BMenuItem* BPopUpMenu::Go(BPoint screenPoint, bool deliversMessage, bool openAnyway, bool asynchronous)
{
	return Go(screenPoint, deliversMessage, openAnyway, BRect(), asynchronous);
}

BMenuItem* BPopUpMenu::Go(BPoint screenPoint, bool deliversMessage, bool, BRect, bool)
{
	BWindow* window = Window();
	QMenu menu;
	BMenuState::Fill(this, &menu, nullptr, false);
	// Blocks in a nested event loop until the menu closes.
	QAction* chosen = menu.exec(QPoint(static_cast<int>(screenPoint.x), static_cast<int>(screenPoint.y)));
	BMenuItem* item = ItemFor(this, chosen);
	if (item != nullptr && deliversMessage)
		BMenuState::Choose(item, window);
	return item;
}
