#pragma once
// A control: a view with a label, a value and a message that it sends to
// its target (the window, unless set otherwise). The value and the enabled
// state are our own atomic data: a worker may read them without the lock.
#include <atomic>

#include "platform/interface/BInvoker.h"
#include "platform/interface/BView.h"
#include "platform/support/BString.h"

class BControl : public BView, public BInvoker {
public:
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags);
	~BControl() override;

	void AttachedToWindow() override;
	void MakeFocus(bool focus = true) override;
	virtual void SetLabel(const char* label);
	const char* Label() const { return mLabel.String(); }
	virtual void SetValue(int32 value);
	int32 Value() const { return mValue.load(); }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return mEnabled.load(); }
	status_t Invoke(BMessage* message = nullptr) override;

protected:
	// Sets the value without calling the SetValue hook: for native widgets
	// that report their own changes.
	void StoreValue(int32 value) { mValue.store(value); }

private:
	BString mLabel;
	std::atomic<int32> mValue{0};
	std::atomic<bool> mEnabled{true};
};
