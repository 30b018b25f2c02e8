#include "platform/interface/BTab.h"

#include "platform/interface/BView.h"

BTab::BTab(BView* contents)
	: mView(contents)
{
}
BTab::~BTab()
{
	if (mView != nullptr) {
		mView->RemoveSelf();
		delete mView;
	}
}
const char* BTab::Label() const { return mLabel.String(); }
void BTab::SetLabel(const char* label) { mLabel.SetTo(label); }
void BTab::Select(BView* owner)
{
	mSelected = true;
	if (owner != nullptr && mView != nullptr && mView->Parent() == nullptr)
		owner->AddChild(mView);
}
void BTab::Deselect()
{
	mSelected = false;
	if (mView != nullptr)
		mView->RemoveSelf();
}
void BTab::SetView(BView* view)
{
	if (view == mView)
		return;
	if (mView != nullptr) {
		mView->RemoveSelf();
		delete mView;
	}
	mView = view;
}
void BTab::DrawFocusMark(BView*, BRect) {}
void BTab::DrawLabel(BView*, BRect) {}
void BTab::DrawTab(BView*, BRect, tab_position, bool) {}
