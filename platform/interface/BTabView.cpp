#include "platform/interface/BTabView.h"

BTabView::BTabView(BRect frame, const char* name, button_width width, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags), mWidth(width), mTabHeight(22)
{
	mContainer = new BView(Bounds(), "view container", B_FOLLOW_ALL_SIDES, 0);
	AddChild(mContainer);
}
BTabView::~BTabView()
{
	for (int32 i = 0; i < CountTabs(); i++)
		delete TabAt(i);
}
void BTabView::AttachedToWindow() { BView::AttachedToWindow(); }
void BTabView::Draw(BRect) {}
void BTabView::MouseDown(BPoint) {}
void BTabView::KeyDown(const char* bytes, int32 numBytes) { BView::KeyDown(bytes, numBytes); }
void BTabView::FrameResized(float, float) {}
void BTabView::AddTab(BView* target, BTab* tab)
{
	if (tab == nullptr)
		tab = new BTab;
	tab->SetView(target);
	tab->mTabView = this;
	mTabs.AddItem(tab);
	if (mSelection < 0)
		Select(0);
}
BTab* BTabView::RemoveTab(int32 index)
{
	BTab* tab = static_cast<BTab*>(mTabs.RemoveItem(index));
	if (tab != nullptr)
		tab->Deselect();
	return tab;
}
BTab* BTabView::TabAt(int32 index) const { return static_cast<BTab*>(mTabs.ItemAt(index)); }
void BTabView::Select(int32 index)
{
	BTab* tab = TabAt(index);
	if (tab == nullptr)
		return;
	if (BTab* old = TabAt(mSelection))
		old->Deselect();
	mSelection = index;
	tab->Select(mContainer);
}
void BTabView::SetFocusTab(int32 index, bool focus) { mFocus = focus ? index : -1; }
BRect BTabView::TabFrame(int32 index) const
{
	return BRect(index * 100.0f, 0, index * 100.0f + 99, mTabHeight - 1);
}
BRect BTabView::DrawTabs() { return TabFrame(mSelection); }
void BTabView::DrawBox(BRect) {}
void BTabView::SetTabWidth(button_width width) { mWidth = width; }
void BTabView::SetTabHeight(float height) { mTabHeight = height; }
BView* BTabView::ViewForTab(int32 index) const
{
	BTab* tab = TabAt(index);
	return tab != nullptr ? tab->View() : nullptr;
}
void BTabView::PlaceContainer() {}
