#pragma once
// Menus on the desktop's own: a QMenu for each menu, a QAction for each item.
#include <QAction>
#include <QMenu>
#include <QPointer>

class BMenu;
class BMenuItem;
class BWindow;

class BMenuItemState {
public:
	// The action that shows the item (made on first use), kept in step with it.
	static QAction* Action(BMenuItem* item, QObject* owner);
	static void Sync(BMenuItem* item);
	// The action now showing the item, or null.
	static QAction* Existing(const BMenuItem* item);
	static void Forget(BMenuItem* item);

	QPointer<QAction> action;
};

class BMenuState {
public:
	// Fills a Qt menu with the menu's items (submenus included); with
	// invoke, choosing an item sends its message.
	static void Fill(BMenu* menu, QMenu* into, BWindow* window, bool invoke = true);
	// What choosing an item does: its message to its target, or to the window.
	static void Choose(BMenuItem* item, BWindow* window);
};
