#pragma once
// A message and the target it goes to when invoked.
#include "platform/app/BMessenger.h"
#include "platform/support/SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

class BInvoker {
public:
	BInvoker();
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
	virtual ~BInvoker();

	// Takes the message over.
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const { return mMessage; }
	uint32 Command() const;
	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const { return true; }
	BHandler* Target(BLooper** looper = nullptr) const;
	BMessenger Messenger() const { return mMessenger; }
	bool HasTarget() const { return mMessenger.IsValid(); }
	// Posts a copy of the message (or of this one) to the target. Thread-safe.
	virtual status_t Invoke(BMessage* message = nullptr);

private:
	BMessage* mMessage = nullptr;
	BMessenger mMessenger;
};
