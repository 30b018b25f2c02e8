/*
 * Keeps range, value, steps and proportion as floats of its own and mirrors them into a
 * QScrollBar, which works in whole numbers. A change by the program goes through a setter, which
 * stores it and queues ApplyTo; a change by the user comes back through valueChanged into
 * UserMoved. Both ways call ValueChanged, which scrolls the target. mSyncing keeps the widget's
 * signals during ApplyTo from being taken for the user's.
 */
#include "platform/interface/BScrollBar.h"

#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "platform/interface/BWindow.h"
#include "platform/interface/ViewState.h"

// mTarget starts as null so that SetTarget finds no earlier target to detach from.
BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
	orientation direction)
	: BView(frame, name,
		direction == B_VERTICAL ? B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM : B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
		B_WILL_DRAW | B_FRAME_EVENTS),
	mTarget(nullptr), mOrientation(direction), mMin(min), mMax(std::max(min, max))
{
	SetTarget(target);
}

// Clears the pointer to this bar that the target's view state holds.
BScrollBar::~BScrollBar()
{
	SetTarget(nullptr);
}

QWidget* BScrollBar::CreateNativeWidget(QWidget* parent)
{
	auto* bar = new QScrollBar(mOrientation == B_VERTICAL ? Qt::Vertical : Qt::Horizontal, parent);
	bar->setFocusPolicy(Qt::NoFocus);
	QObject::connect(bar, &QScrollBar::valueChanged, [this](int value) {
		if (mSyncing || Window() == nullptr)
			return;
		BWindow* window = Window();
		// The target is scrolled under the window's lock, as workers may hold it while they call
		// the setters.
		window->Lock();
		UserMoved(static_cast<float>(value));
		window->Unlock();
	});
	mSyncing = true;
	ApplyTo(bar);
	mSyncing = false;
	return bar;
}

void BScrollBar::ApplyTo(QScrollBar* bar)
{
	// Rounded outwards so that the widget can reach both ends of a fractional range; UserMoved
	// clamps what goes beyond.
	const int min = static_cast<int>(std::floor(mMin));
	const int max = static_cast<int>(std::ceil(mMax));
	bar->setRange(min, max);
	// The knob shows the visible part of the whole.
	int page = static_cast<int>(std::lround(mLargeStep));
	// Qt sizes the knob as page / (range + page), and this solves that for the page. With a
	// proportion of 0.25 and a range of 300 the page is 100, and 100 / 400 is 0.25 again. A
	// proportion of 1 would divide by zero, so it gets a page far larger than the range. At 0 the
	// large step is used.
	if (mProportion > 0 && mProportion < 1)
		page = static_cast<int>(std::lround(mProportion * (mMax - mMin) / (1 - mProportion)));
	else if (mProportion >= 1)
		page = std::max(1, max - min) * 1000;
	bar->setPageStep(std::max(1, page));
	bar->setSingleStep(std::max(1, static_cast<int>(std::lround(mSmallStep))));
	bar->setValue(static_cast<int>(std::lround(mValue)));
	bar->setEnabled(mMax > mMin);
}

void BScrollBar::QueueSync()
{
	BViewState::Of(this)->RunForView([this](BViewState* state) {
		if (auto* bar = static_cast<QScrollBar*>(state->native)) {
			mSyncing = true;
			ApplyTo(bar);
			mSyncing = false;
		}
	});
}

void BScrollBar::SetValue(float value)
{
	// Clamped after rounding, so that rounding cannot push the value out of a fractional range.
	value = std::clamp(std::round(value), mMin, mMax);
	if (value == mValue)
		return;
	// Stored before the call, so that an override of ValueChanged sees the new value in Value().
	mValue = value;
	ValueChanged(value);
	QueueSync();
}

void BScrollBar::SetProportion(float proportion)
{
	mProportion = std::clamp(proportion, 0.0f, 1.0f);
	QueueSync();
}

void BScrollBar::SetRange(float min, float max)
{
	mMin = min;
	mMax = std::max(min, max);
	QueueSync();
	// A value left outside is pulled in and the target scrolls with it: 80 becomes 50 when the
	// range shrinks to 0 to 50.
	if (mValue < mMin || mValue > mMax)
		SetValue(std::clamp(mValue, mMin, mMax));
}

void BScrollBar::GetRange(float* min, float* max) const
{
	if (min != nullptr)
		*min = mMin;
	if (max != nullptr)
		*max = mMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	mSmallStep = smallStep;
	mLargeStep = largeStep;
	QueueSync();
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != nullptr)
		*smallStep = mSmallStep;
	if (largeStep != nullptr)
		*largeStep = mLargeStep;
}

void BScrollBar::SetTarget(BView* target)
{
	// A view state has one slot for each orientation; the old target's slot is emptied before the
	// new target's is filled.
	if (mTarget != nullptr) {
		BViewState* old = BViewState::Of(mTarget);
		(mOrientation == B_VERTICAL ? old->verticalBar : old->horizontalBar) = nullptr;
	}
	mTarget = target;
	if (target != nullptr) {
		BViewState* state = BViewState::Of(target);
		(mOrientation == B_VERTICAL ? state->verticalBar : state->horizontalBar) = this;
	}
}

void BScrollBar::ValueChanged(float newValue)
{
	if (mTarget == nullptr)
		return;
	// Only the bar's own axis changes; the other keeps its present scroll position.
	BPoint origin = mTarget->Bounds().LeftTop();
	if (mOrientation == B_VERTICAL)
		origin.y = newValue;
	else
		origin.x = newValue;
	mTarget->ScrollTo(origin);
}

void BScrollBar::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = mOrientation == B_VERTICAL ? B_V_SCROLL_BAR_WIDTH : Bounds().Width();
	if (height != nullptr)
		*height = mOrientation == B_HORIZONTAL ? B_H_SCROLL_BAR_HEIGHT : Bounds().Height();
}

void BScrollBar::UserMoved(float value)
{
	// At a maximum of 10.4 the widget goes up to 11, which becomes 10.4 here. No sync is queued,
	// since the move came from the widget.
	value = std::clamp(value, mMin, mMax);
	if (value == mValue)
		return;
	mValue = value;
	ValueChanged(value);
}
