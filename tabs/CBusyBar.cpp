#include "tabs/CBusyBar.h"

#include "platform/interface/BBitmap.h"

BBitmap* CBusyBar::mImage = nullptr;

CBusyBar::CBusyBar(BRect frame, const char* name, uint32 resizingMode)
	: BView(frame, name, resizingMode, B_WILL_DRAW), mStep(0), mBusy(false),
	mInner(Bounds().InsetByCopy(1, 1))
{
}
CBusyBar::~CBusyBar() {}
void CBusyBar::SetState(bool busy)
{
	mBusy = busy;
	mStep = (mStep + 1) % 6;
}
void CBusyBar::Draw(BRect) {}
