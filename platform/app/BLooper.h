#pragma once
// A message loop with its lock. All loops run in the GUI thread (Qt's event
// loop); PostMessage may be called from any thread and delivers in the GUI
// thread. The lock is recursive: the GUI thread holds it while it delivers
// anything to the looper (posted messages and, for a window, every event of
// its views) and releases it between events; a worker takes it to change the
// looper's data.
#include "platform/app/BHandler.h"
#include "platform/support/BList.h"
#include "platform/support/SupportDefs.h"

class BMessage;
class BLooperState;

class BLooper : public BHandler {
public:
	explicit BLooper(const char* name = nullptr, int32 priority = 10, int32 portCapacity = 200);
	~BLooper() override;

	// Nothing to start: the GUI thread runs every loop. Gives the id of the
	// calling thread.
	virtual thread_id Run();
	// Ends the looper and deletes it (later, in the GUI thread, when called
	// from a worker or from inside one of its own messages).
	virtual void Quit();
	virtual bool QuitRequested();
	// Delivers one message to its handler: B_QUIT_REQUESTED asks
	// QuitRequested and quits on true; everything else goes to the handler's
	// MessageReceived.
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	// Thread-safe. The looper takes a copy (PostMessage(BMessage*) leaves the
	// caller's message with the caller).
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = nullptr);
	status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = nullptr);

	bool Lock();
	// B_OK, or B_TIMED_OUT when the lock could not be had in time.
	status_t LockWithTimeout(bigtime_t timeout);
	void Unlock();
	// The calling thread holds the lock.
	bool IsLocked() const;
	thread_id LockingThread() const;
	int32 CountLocks() const;

	// The message being delivered, while a handler runs in the GUI thread;
	// during mouse and key hooks it is the event's message ("buttons",
	// "where", "modifiers", "clicks"). Owned by the looper.
	BMessage* CurrentMessage() const;

	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	BHandler* PreferredHandler() const { return mPreferred; }
	void SetPreferredHandler(BHandler* handler) { mPreferred = handler; }

	// The GUI thread: where every looper runs.
	thread_id Thread() const;

protected:
	// For the platform's own classes: sets the message CurrentMessage gives
	// and hands back the previous one.
	BMessage* SetCurrentMessage(BMessage* message);

private:
	friend class BLooperState;
	BLooperState* mState;
	BHandler* mPreferred = nullptr;
};
