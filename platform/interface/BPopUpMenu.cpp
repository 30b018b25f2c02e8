#include "platform/interface/BPopUpMenu.h"

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked, menu_layout layout)
	: BMenu(name, layout)
{
	SetRadioMode(radioMode);
	SetLabelFromMarked(labelFromMarked);
}
BPopUpMenu::~BPopUpMenu() {}
BMenuItem* BPopUpMenu::Go(BPoint, bool, bool, bool) { return nullptr; }
BMenuItem* BPopUpMenu::Go(BPoint, bool, bool, BRect, bool) { return nullptr; }
