#pragma once
// A menu that pops up at a point of the screen.
#include "platform/interface/BMenu.h"

class BPopUpMenu : public BMenu {
public:
	explicit BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	~BPopUpMenu() override;

	// Shows the menu with its left top at the screen point and waits for the
	// user: gives the chosen item, or null. With deliversMessage the item is
	// also invoked. GUI thread; the asynchronous form is not offered and
	// behaves as the synchronous one.
	BMenuItem* Go(BPoint screenPoint, bool deliversMessage = false, bool openAnyway = false,
		bool asynchronous = false);
	BMenuItem* Go(BPoint screenPoint, bool deliversMessage, bool openAnyway, BRect clickToOpen,
		bool asynchronous = false);
	void SetAsyncAutoDestruct(bool on) { mAutoDestruct = on; }
	bool AsyncAutoDestruct() const { return mAutoDestruct; }

private:
	bool mAutoDestruct = false;
};
