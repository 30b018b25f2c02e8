/*
 * Holds the state shared by controls and sends their messages. Setters change the stored data and
 * invalidate the view; Invoke stamps a copy of the message and hands it to BInvoker.
 */
#include "platform/interface/BControl.h"

#include "platform/app/BMessage.h"
#include "platform/interface/BWindow.h"
#include "platform/kernel/OS.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags), BInvoker(message, nullptr), mLabel(label)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

BControl::~BControl()
{
}

void BControl::AttachedToWindow()
{
	// A target set before attaching is kept; the window is only the fallback.
	if (!HasTarget())
		SetTarget(Window());
	BView::AttachedToWindow();
}

void BControl::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
}

void BControl::SetLabel(const char* label)
{
	mLabel.SetTo(label);
	Invalidate();
}

void BControl::SetValue(int32 value)
{
	// The exchange compares and stores in one step, so setting the same value again causes no
	// redraw.
	if (mValue.exchange(value) != value)
		Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
	if (mEnabled.exchange(enabled) != enabled)
		Invalidate();
}

status_t BControl::Invoke(BMessage* message)
{
	if (message == nullptr && Message() == nullptr)
		return B_BAD_VALUE;
	// Works on a copy, or the stored message would gain another "when" and "source" with each
	// call.
	BMessage sent(message != nullptr ? *message : *Message());
	sent.AddInt64("when", system_time());
	sent.AddPointer("source", this);
	return BInvoker::Invoke(&sent);
}
