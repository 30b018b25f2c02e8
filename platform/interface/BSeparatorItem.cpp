/*
 * Makes a menu item that is a separator and stays disabled.
 */
#include "platform/interface/BSeparatorItem.h"

BSeparatorItem::BSeparatorItem()
	: BMenuItem("", nullptr)
{
	MakeSeparator();
	// Calls the base directly, because the override below ignores its argument.
	BMenuItem::SetEnabled(false);
}
BSeparatorItem::~BSeparatorItem() {}
void BSeparatorItem::SetEnabled(bool) {}
