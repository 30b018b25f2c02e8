#pragma once
// The tests' way into the "Registered MIME Types" page (its friend): its
// outline, its button, its status line and its busy bar.
#include "registered/CTabRegistered.h"

class CTabRegisteredProbe {
public:
	static BOutlineListView* List(const CTabRegistered* page) { return page->mList; }
	static BButton* Button(const CTabRegistered* page) { return page->mButton; }
	static BTextView* Status(const CTabRegistered* page) { return page->mStatus; }
	static CBusyBar* BusyBar(const CTabRegistered* page) { return page->mBusyBar; }
};
