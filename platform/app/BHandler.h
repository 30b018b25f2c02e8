#pragma once
// Something that receives messages: a window, a view, the application.
#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"

class BLooper;
class BMessage;

class BHandler {
public:
	explicit BHandler(const char* name = nullptr);
	virtual ~BHandler();

	// Unknown messages end here; the base does nothing with them.
	virtual void MessageReceived(BMessage* message);

	// The looper the handler belongs to, or null.
	BLooper* Looper() const { return mLooper; }
	void SetName(const char* name);
	const char* Name() const { return mName.String(); }
	void SetNextHandler(BHandler* handler) { mNextHandler = handler; }
	BHandler* NextHandler() const { return mNextHandler; }

private:
	friend class BLooper;
	BString mName;
	BLooper* mLooper = nullptr;
	BHandler* mNextHandler = nullptr;
};
