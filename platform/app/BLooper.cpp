/*
 * Queues messages for loopers and delivers them under each looper's recursive lock. A post carries
 * the looper's registry token instead of its address; Deliver looks the token up again in the GUI
 * thread, locks the looper and calls DispatchMessage, so a message for a looper that has gone is
 * dropped. Quit goes through the same queue and deletes the looper there.
 */
#include "platform/app/BLooper.h"

#include <chrono>
#include <unordered_map>

#include "platform/app/AppDefs.h"
#include "platform/app/BMessage.h"
#include "platform/app/GuiQueue.h"
#include "platform/app/LooperPrivate.h"
#include "platform/kernel/OS.h"

bool LooperLock::Acquire(bigtime_t timeout)
{
	// The GUI thread goes before the other threads that wait: drawing and
	// input must not queue behind every worker's turn at the lock.
	const bool gui = gui_queue::in_gui_thread();
	std::unique_lock<std::mutex> guard(mMutex);
	const std::thread::id self = std::this_thread::get_id();
	// The owner only raises the count, so each successful Acquire needs its own Release before
	// another thread can get in.
	if (mCount > 0 && mOwner == self) {
		mCount++;
		return true;
	}
	// A worker also waits while any GUI caller is waiting, even if the lock is free at that
	// moment.
	auto isFree = [this, gui] { return mCount == 0 && (gui || mGuiWaiting == 0); };
	std::condition_variable& wakeUp = gui ? mFreeForGui : mFree;
	if (gui)
		mGuiWaiting++;
	bool got = true;
	if (timeout < 0)
		wakeUp.wait(guard, isFree);
	else
		got = wakeUp.wait_for(guard, std::chrono::microseconds(timeout), isFree);
	// Release may have woken only the GUI side just as its wait timed out. With the lock free and
	// no GUI caller left, a worker must be woken here or it could sleep on.
	if (gui && --mGuiWaiting == 0 && !got && mCount == 0)
		mFree.notify_one();
	if (!got)
		return false;
	mOwner = self;
	mOwnerId = find_thread(nullptr);
	mCount = 1;
	return true;
}

void LooperLock::Release()
{
	std::lock_guard<std::mutex> guard(mMutex);
	// A call from a thread that does not hold the lock changes nothing.
	if (mCount == 0 || mOwner != std::this_thread::get_id())
		return;
	if (--mCount == 0) {
		mOwner = std::thread::id();
		mOwnerId = -1;
		if (mGuiWaiting > 0)
			mFreeForGui.notify_one();
		else
			mFree.notify_one();
	}
}

bool LooperLock::HeldByCaller() const
{
	std::lock_guard<std::mutex> guard(mMutex);
	return mCount > 0 && mOwner == std::this_thread::get_id();
}

int32 LooperLock::Count() const
{
	std::lock_guard<std::mutex> guard(mMutex);
	return mCount;
}

thread_id LooperLock::Owner() const
{
	std::lock_guard<std::mutex> guard(mMutex);
	return mOwnerId;
}

namespace {

std::mutex GRegistryLock;
std::unordered_map<int32, BLooper*> GLoopers;
int32 GNextToken = 1;

}

namespace looper_registry {

int32 add(BLooper* looper)
{
	std::lock_guard<std::mutex> guard(GRegistryLock);
	// Tokens count up and are not handed out again on removal, so a late message cannot reach a
	// new looper built at the old address.
	int32 token = GNextToken++;
	GLoopers[token] = looper;
	return token;
}

void remove(int32 token)
{
	std::lock_guard<std::mutex> guard(GRegistryLock);
	GLoopers.erase(token);
}

BLooper* find(int32 token)
{
	std::lock_guard<std::mutex> guard(GRegistryLock);
	auto found = GLoopers.find(token);
	return found != GLoopers.end() ? found->second : nullptr;
}

bool exists(int32 token)
{
	return find(token) != nullptr;
}

}

void BLooperState::Deliver(int32 token, BMessage* message, BHandler* handler)
{
	BLooper* looper = looper_registry::find(token);
	if (looper == nullptr || looper->mState->quitting.load()) {
		delete message;
		return;
	}
	looper->Lock();
	// The handler may have been removed or deleted since the post. Its pointer is only compared
	// with the list, not followed, and the looper itself steps in when it is missing.
	if (handler == nullptr || !looper->mState->handlers.HasItem(handler))
		handler = looper;
	// A handler may run a nested event loop that delivers another message; restoring the previous
	// one keeps CurrentMessage right for the outer handler.
	BMessage* previous = looper->SetCurrentMessage(message);
	looper->DispatchMessage(message, handler);
	looper->SetCurrentMessage(previous);
	looper->Unlock();
	delete message;
}

status_t post_to_looper(int32 token, BMessage* message, BHandler* handler)
{
	// Takes ownership of the message on both paths: it is deleted here on failure, otherwise by
	// Deliver.
	if (!looper_registry::exists(token)) {
		delete message;
		return B_BAD_VALUE;
	}
	gui_queue::post([token, message, handler] { BLooperState::Deliver(token, message, handler); });
	return B_OK;
}

int32 BLooperState::TokenOf(const BLooper* looper)
{
	return looper->mState->token;
}

BLooper::BLooper(const char* name, int32, int32)
	: BHandler(name), mState(new BLooperState)
{
	gui_queue::attach();
	mState->token = looper_registry::add(this);
	AddHandler(this);
}

BLooper::~BLooper()
{
	looper_registry::remove(mState->token);
	for (int32 i = CountHandlers() - 1; i >= 0; i--)
		if (BHandler* handler = HandlerAt(i); handler != this)
			handler->mLooper = nullptr;
	// BHandler's destructor runs after this one and would otherwise call back into a looper whose
	// state is deleted.
	mLooper = nullptr;
	delete mState;
}

thread_id BLooper::Run()
{
	return find_thread(nullptr);
}

void BLooper::Quit()
{
	// Only the first call posts the deletion. From then on Deliver discards messages still queued
	// for this looper.
	if (mState->quitting.exchange(true))
		return;
	const int32 token = mState->token;
	gui_queue::post([token] { delete looper_registry::find(token); });
}

bool BLooper::QuitRequested()
{
	return true;
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler == nullptr)
		handler = this;
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		if (QuitRequested())
			Quit();
		return;
	}
	handler->MessageReceived(message);
}

status_t BLooper::PostMessage(uint32 command)
{
	return PostMessage(command, this);
}

status_t BLooper::PostMessage(BMessage* message)
{
	return PostMessage(message, this);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return PostMessage(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler*)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	return post_to_looper(mState->token, new BMessage(*message), handler);
}

bool BLooper::Lock()
{
	return mState->lock.Acquire(-1);
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	// Acquire takes a negative timeout as "wait forever", so it is raised to 0 here, which means a
	// single try.
	return mState->lock.Acquire(timeout < 0 ? 0 : timeout) ? B_OK : B_TIMED_OUT;
}

void BLooper::Unlock()
{
	mState->lock.Release();
}

bool BLooper::IsLocked() const
{
	return mState->lock.HeldByCaller();
}

thread_id BLooper::LockingThread() const
{
	return mState->lock.Owner();
}

int32 BLooper::CountLocks() const
{
	return mState->lock.Count();
}

BMessage* BLooper::CurrentMessage() const
{
	return mState->current;
}

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == nullptr || mState->handlers.HasItem(handler))
		return;
	mState->handlers.AddItem(handler);
	handler->mLooper = this;
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == this || !mState->handlers.RemoveItem(handler))
		return false;
	handler->mLooper = nullptr;
	return true;
}

int32 BLooper::CountHandlers() const
{
	return mState->handlers.CountItems();
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	return static_cast<BHandler*>(mState->handlers.ItemAt(index));
}

thread_id BLooper::Thread() const
{
	return find_thread(nullptr);
}

BMessage* BLooper::SetCurrentMessage(BMessage* message)
{
	BMessage* previous = mState->current;
	mState->current = message;
	return previous;
}
