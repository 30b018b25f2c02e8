#pragma once
// A tab of the strip: unselected tabs a shade darker than the selected one;
// the page fitted with a margin of BORDER; and the pulse rate the window
// takes on while this tab is selected.
#include "platform/interface/BTab.h"
#include "platform/support/SupportDefs.h"

class BView;

class CTab : public BTab {
public:
	CTab();
	~CTab() override;

	void Select(BView* owner) override;
	void DrawTab(BView* owner, BRect frame, tab_position position, bool full = true) override;

	// 250 ms while the page's worker is alive, else none; applied to the
	// window at once when the tab is selected. May be called by a worker
	// holding the window's lock.
	void SetPulse(bool on);
	bigtime_t PulseRate() const { return mPulse; }
	// The tab is being deleted (and deletes its page).
	bool IsClosing() const { return mClosing; }

private:
	bigtime_t mPulse;
	bool mClosing = false;
};
