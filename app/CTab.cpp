/*
 * Passes selection and drawing on to BTab and keeps a pulse value that is 0 unless switched on.
 */
#include "app/CTab.h"

CTab::CTab()
	: BTab(nullptr), mPulse(0)
{
}
CTab::~CTab() {}
void CTab::Select(BView* owner) { BTab::Select(owner); }
void CTab::DrawTab(BView* owner, BRect frame, tab_position position, bool full)
{
	BTab::DrawTab(owner, frame, position, full);
}
void CTab::SetPulse(bool on) { mPulse = on ? 250000 : 0; }
