/*
 * Ties a page to its tab: selecting the tab fits the page to the strip and gives the window this
 * tab's pulse rate.
 */
#include "tabs/CTab.h"

#include "common/Constants.h"
#include "platform/interface/BView.h"
#include "platform/interface/BWindow.h"

namespace {

constexpr bigtime_t WORKING_PULSE = 250000;
constexpr float UNSELECTED_TINT = 1.05f;

}

CTab::CTab()
	: BTab(nullptr), mPulse(0)
{
}

CTab::~CTab()
{
	// Set before the page goes: its destructor asks IsClosing() and would otherwise delete this
	// tab a second time.
	mClosing = true;
	delete ReleaseView();
}

void CTab::Select(BView* owner)
{
	BTab::Select(owner);
	BView* page = View();
	if (page != nullptr && owner != nullptr)
		page->ResizeTo(owner->Bounds().Width() - 2 * BORDER, owner->Bounds().Height() - 2 * BORDER);
	if (owner != nullptr && owner->Window() != nullptr)
		owner->Window()->SetPulseRate(mPulse);
}

void CTab::SetPulse(bool on)
{
	mPulse = on ? WORKING_PULSE : 0;
	BView* page = View();
	// Without a window the rate is just kept, and Select applies it later.
	if (page != nullptr && page->Window() != nullptr)
		page->Window()->SetPulseRate(mPulse);
}

void CTab::DrawTab(BView* owner, BRect frame, tab_position position, bool full)
{
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	const rgb_color color = IsSelected() ? panel : tint_color(panel, UNSELECTED_TINT);
	owner->SetLowColor(color);
	owner->SetViewColor(color);
	owner->FillRect(BRect(frame.left + 2, frame.top + 1, frame.right - 2, frame.bottom - 1), B_SOLID_LOW);
	BTab::DrawTab(owner, frame, position, full);
	owner->SetViewColor(panel);
}
