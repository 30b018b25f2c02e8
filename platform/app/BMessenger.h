#pragma once
// An address for messages: a handler in a looper of this process, the
// application, or another application known by signature.
#include "platform/app/AppDefs.h"
#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

class BMessenger {
public:
	BMessenger();
	// A messenger to the handler (in its looper) or, with a null handler, to
	// the looper itself.
	BMessenger(const BHandler* handler, const BLooper* looper = nullptr, status_t* result = nullptr);
	// A messenger to the running application of that signature: this
	// application, or a stand-in application of the platform that runs in this
	// process (the file-type window). B_BAD_VALUE when none runs.
	explicit BMessenger(const char* signature, team_id team = -1, status_t* result = nullptr);
	BMessenger(const BMessenger& other) = default;
	BMessenger& operator=(const BMessenger& other) = default;
	~BMessenger();

	bool IsValid() const;
	bool IsTargetLocal() const { return true; }
	BHandler* Target(BLooper** looper) const;
	bool LockTarget() const;
	status_t SendMessage(uint32 command, BHandler* replyTo = nullptr) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr) const;

	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }

private:
	// Handlers are looked up again on each use, so a messenger to a deleted
	// looper fails instead of touching freed memory.
	int32 mLooperToken = -1;
	const BHandler* mHandler = nullptr;
	BString mSignature;
};
