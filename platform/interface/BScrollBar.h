#pragma once
// A scroll bar, the desktop's own, that scrolls its target view. The setters
// keep our own state and may be called by a worker holding the window's
// lock; the widget follows in the GUI thread.
#include "platform/interface/BView.h"

class QScrollBar;

class BScrollBar : public BView {
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
		orientation direction);
	~BScrollBar() override;

	// Scrolls the target to the value (its left or top edge).
	void SetValue(float value);
	float Value() const { return mValue; }
	// The visible part of the whole, from 0 to 1: the knob's size.
	void SetProportion(float proportion);
	float Proportion() const { return mProportion; }
	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;
	void SetTarget(BView* target);
	BView* Target() const { return mTarget; }
	orientation Orientation() const { return mOrientation; }
	// Called when the value changes; the base scrolls the target.
	virtual void ValueChanged(float newValue);

	void GetPreferredSize(float* width, float* height) override;

protected:
	QWidget* CreateNativeWidget(QWidget* parent) override;

private:
	void UserMoved(float value);
	void QueueSync();
	void ApplyTo(QScrollBar* bar);

	BView* mTarget;
	orientation mOrientation;
	float mMin;
	float mMax;
	float mValue = 0;
	float mProportion = 0;
	float mSmallStep = 1;
	float mLargeStep = 10;
	bool mSyncing = false;
};
