#include "platform/interface/BScrollBar.h"

#include <algorithm>

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
	orientation direction)
	: BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), mTarget(target), mOrientation(direction),
	mMin(min), mMax(max)
{
}
BScrollBar::~BScrollBar() {}
void BScrollBar::SetValue(float value)
{
	value = std::clamp(value, mMin, std::max(mMin, mMax));
	if (value == mValue)
		return;
	mValue = value;
	ValueChanged(value);
}
void BScrollBar::SetProportion(float proportion) { mProportion = std::clamp(proportion, 0.0f, 1.0f); }
void BScrollBar::SetRange(float min, float max)
{
	mMin = min;
	mMax = max;
}
void BScrollBar::GetRange(float* min, float* max) const
{
	*min = mMin;
	*max = mMax;
}
void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	mSmallStep = smallStep;
	mLargeStep = largeStep;
}
void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	*smallStep = mSmallStep;
	*largeStep = mLargeStep;
}
void BScrollBar::SetTarget(BView* target) { mTarget = target; }
void BScrollBar::ValueChanged(float) {}
void BScrollBar::GetPreferredSize(float* width, float* height)
{
	*width = mOrientation == B_VERTICAL ? B_V_SCROLL_BAR_WIDTH : Bounds().Width();
	*height = mOrientation == B_HORIZONTAL ? B_H_SCROLL_BAR_HEIGHT : Bounds().Height();
}
QWidget* BScrollBar::CreateNativeWidget(QWidget*) { return nullptr; }
void BScrollBar::UserMoved(float value) { SetValue(value); }
void BScrollBar::QueueSync() {}
