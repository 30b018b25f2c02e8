#include "platform/interface/BControl.h"

#include "platform/interface/BWindow.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags), BInvoker(message, nullptr), mLabel(label)
{
}

BControl::~BControl() {}

void BControl::AttachedToWindow()
{
	if (!HasTarget())
		SetTarget(Window());
	BView::AttachedToWindow();
}

void BControl::MakeFocus(bool focus) { BView::MakeFocus(focus); }
void BControl::SetLabel(const char* label) { mLabel.SetTo(label); Invalidate(); }
void BControl::SetValue(int32 value) { mValue.store(value); Invalidate(); }
void BControl::SetEnabled(bool enabled) { mEnabled.store(enabled); Invalidate(); }
status_t BControl::Invoke(BMessage* message) { return BInvoker::Invoke(message); }
