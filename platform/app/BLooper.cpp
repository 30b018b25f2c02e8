#include "platform/app/BLooper.h"

#include "platform/app/BMessage.h"

// Stub: filled in with the GUI thread's loop.
class BLooperState {
public:
	BList handlers;
	BMessage* current = nullptr;
};

BLooper::BLooper(const char* name, int32, int32)
	: BHandler(name), mState(new BLooperState)
{
}

BLooper::~BLooper()
{
	delete mState;
}

thread_id BLooper::Run() { return 0; }
void BLooper::Quit() {}
bool BLooper::QuitRequested() { return true; }
void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler == nullptr)
		handler = this;
	handler->MessageReceived(message);
}
status_t BLooper::PostMessage(uint32) { return B_OK; }
status_t BLooper::PostMessage(BMessage*) { return B_OK; }
status_t BLooper::PostMessage(uint32, BHandler*, BHandler*) { return B_OK; }
status_t BLooper::PostMessage(BMessage*, BHandler*, BHandler*) { return B_OK; }
bool BLooper::Lock() { return true; }
status_t BLooper::LockWithTimeout(bigtime_t) { return B_OK; }
void BLooper::Unlock() {}
bool BLooper::IsLocked() const { return true; }
thread_id BLooper::LockingThread() const { return 0; }
int32 BLooper::CountLocks() const { return 0; }
BMessage* BLooper::CurrentMessage() const { return mState->current; }
void BLooper::AddHandler(BHandler* handler) { mState->handlers.AddItem(handler); }
bool BLooper::RemoveHandler(BHandler* handler) { return mState->handlers.RemoveItem(handler); }
int32 BLooper::CountHandlers() const { return mState->handlers.CountItems(); }
BHandler* BLooper::HandlerAt(int32 index) const
{
	return static_cast<BHandler*>(mState->handlers.ItemAt(index));
}
thread_id BLooper::Thread() const { return 0; }
BMessage* BLooper::SetCurrentMessage(BMessage* message)
{
	BMessage* previous = mState->current;
	mState->current = message;
	return previous;
}
