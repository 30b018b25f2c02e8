#include "platform/interface/BScrollView.h"

#include "platform/interface/BScrollBar.h"

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
	bool, bool, border_style border)
	: BView(target != nullptr ? target->Frame() : BRect(), name, resizingMode, flags),
	mTarget(target), mBorder(border)
{
	if (target != nullptr)
		AddChild(target);
}
BScrollView::~BScrollView() {}
BScrollBar* BScrollView::ScrollBar(orientation posture) const
{
	return posture == B_VERTICAL ? mVertical : mHorizontal;
}
void BScrollView::SetBorder(border_style border) { mBorder = border; }
void BScrollView::Draw(BRect) {}
void BScrollView::GetPreferredSize(float* width, float* height) { BView::GetPreferredSize(width, height); }
