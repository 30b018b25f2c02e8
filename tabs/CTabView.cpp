/*
 * Draws all the tabs, then the box at the selected tab's frame, whatever the update rectangle.
 */
#include "tabs/CTabView.h"

CTabView::CTabView(BRect frame, const char* name, button_width width, uint32 resizingMode)
	: BTabView(frame, name, width, resizingMode,
		B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS | B_NAVIGABLE)
{
}
CTabView::~CTabView() {}
void CTabView::Draw(BRect)
{
	DrawTabs();
	DrawBox(TabFrame(Selection()));
}
