/*
 * Stores a handler's name and, on destruction, takes the handler off its looper's list.
 */
#include "platform/app/BHandler.h"

#include "platform/app/BLooper.h"

BHandler::BHandler(const char* name)
	: mName(name)
{
}

BHandler::~BHandler()
{
	if (mLooper != nullptr)
		mLooper->RemoveHandler(this);
}

void BHandler::MessageReceived(BMessage*)
{
}

void BHandler::SetName(const char* name)
{
	mName.SetTo(name);
}
