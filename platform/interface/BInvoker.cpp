/*
 * Pairs a message it owns with a messenger for the target, and sends the one through the other on
 * Invoke.
 */
#include "platform/interface/BInvoker.h"

#include "platform/app/BMessage.h"

BInvoker::BInvoker() {}

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
	: mMessage(message), mMessenger(handler, looper)
{
}

BInvoker::~BInvoker()
{
	delete mMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
	// Setting the message already held must not free it, or mMessage would dangle.
	if (message != mMessage)
		delete mMessage;
	mMessage = message;
	return B_OK;
}

uint32 BInvoker::Command() const
{
	return mMessage != nullptr ? mMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	mMessenger = BMessenger(handler, looper);
	return B_OK;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
	mMessenger = messenger;
	return B_OK;
}

BHandler* BInvoker::Target(BLooper** looper) const
{
	return mMessenger.Target(looper);
}

status_t BInvoker::Invoke(BMessage* message)
{
	// A message passed in goes out in place of the held one; with neither, nothing is sent.
	if (message == nullptr)
		message = mMessage;
	if (message == nullptr)
		return B_BAD_VALUE;
	return mMessenger.SendMessage(message);
}
