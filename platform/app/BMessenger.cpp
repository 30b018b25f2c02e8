#include "platform/app/BMessenger.h"

#include "platform/app/BApplication.h"
#include "platform/app/BLooper.h"
#include "platform/app/BMessage.h"
#include "platform/app/LooperPrivate.h"
#include "platform/app/RosterPrivate.h"

BMessenger::BMessenger()
{
}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
	if (handler != nullptr && looper == nullptr)
		looper = handler->Looper();
	// A handler that sits in another looper than the one given clears looper, so the messenger
	// stays empty and the result is B_BAD_VALUE.
	if (looper != nullptr && handler != nullptr && handler->Looper() != looper)
		looper = nullptr;
	if (looper != nullptr) {
		mLooperToken = BLooperState::TokenOf(looper);
		mHandler = handler;
	}
	if (result != nullptr)
		*result = looper != nullptr ? B_OK : B_BAD_VALUE;
}

BMessenger::BMessenger(const char* signature, team_id, status_t* result)
{
	status_t status = B_BAD_VALUE;
	// This application has to be caught before the roster is asked: is_running also accepts its
	// signature, but roster_private::send has no branch for it.
	if (signature != nullptr && be_app != nullptr
		&& BString(signature).ICompare(be_app->Signature()) == 0) {
		mLooperToken = BLooperState::TokenOf(be_app);
		status = B_OK;
	} else if (signature != nullptr && roster_private::is_running(signature)) {
		mSignature.SetTo(signature);
		status = B_OK;
	}
	if (result != nullptr)
		*result = status;
}

BMessenger::~BMessenger()
{
}

bool BMessenger::IsValid() const
{
	if (!mSignature.IsEmpty())
		return roster_private::is_running(mSignature.String());
	return mLooperToken >= 0 && looper_registry::exists(mLooperToken);
}

BHandler* BMessenger::Target(BLooper** looper) const
{
	// A messenger made from another application's signature has token -1, so both the target and
	// the looper come out null.
	BLooper* target = mLooperToken >= 0 ? looper_registry::find(mLooperToken) : nullptr;
	if (looper != nullptr)
		*looper = target;
	if (target == nullptr)
		return nullptr;
	return const_cast<BHandler*>(mHandler != nullptr ? mHandler : target);
}

bool BMessenger::LockTarget() const
{
	BLooper* looper = nullptr;
	Target(&looper);
	return looper != nullptr && looper->Lock();
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler*) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	if (!mSignature.IsEmpty())
		return roster_private::send(mSignature.String(), *message);
	if (mLooperToken < 0)
		return B_BAD_VALUE;
	// post_to_looper takes its message over, so it gets a heap copy and the caller keeps the
	// original.
	return post_to_looper(mLooperToken, new BMessage(*message), const_cast<BHandler*>(mHandler));
}

bool BMessenger::operator==(const BMessenger& other) const
{
	return mLooperToken == other.mLooperToken && mHandler == other.mHandler
		&& mSignature == other.mSignature;
}
