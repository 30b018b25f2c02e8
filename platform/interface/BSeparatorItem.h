#pragma once
// A line between the entries of a menu.
#include "platform/interface/BMenuItem.h"

class BSeparatorItem : public BMenuItem {
public:
	BSeparatorItem();
	~BSeparatorItem() override;
	void SetEnabled(bool enabled) override;
};
