#pragma once
// The inner parts of a looper: its recursive lock with timed waits, its
// handlers, and the registry that lets messages find a looper by token, so a
// message to a looper that is gone is dropped instead of touching freed
// memory.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/support/BList.h"
#include "platform/support/SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

class LooperLock {
public:
	// A negative timeout waits for ever. True with the lock held. The GUI
	// thread, when it waits, has the lock before any other thread that waits.
	bool Acquire(bigtime_t timeout);
	void Release();
	bool HeldByCaller() const;
	int32 Count() const;
	thread_id Owner() const;

private:
	mutable std::mutex mMutex;
	std::condition_variable mFree;
	// Where the GUI thread waits, and whether it does: it is let in first.
	std::condition_variable mFreeForGui;
	int32 mGuiWaiting = 0;
	std::thread::id mOwner;
	thread_id mOwnerId = -1;
	int32 mCount = 0;
};

class BLooperState {
public:
	LooperLock lock;
	BList handlers;
	BMessage* current = nullptr;
	int32 token = -1;
	std::atomic<bool> quitting{false};

	// Delivers a message in the GUI thread: takes the looper's lock, makes
	// the message current, dispatches it to the handler (the looper when the
	// handler is null or no longer its own) and deletes it.
	static void Deliver(int32 token, BMessage* message, BHandler* handler);
	static int32 TokenOf(const BLooper* looper);
};

namespace looper_registry {

int32 add(BLooper* looper);
void remove(int32 token);
// The live looper of that token, or null. Only meaningful in the GUI thread
// (which is where loopers die).
BLooper* find(int32 token);
bool exists(int32 token);

}

// Queues a message (taken over) for delivery to the looper of that token.
status_t post_to_looper(int32 token, BMessage* message, BHandler* handler);
