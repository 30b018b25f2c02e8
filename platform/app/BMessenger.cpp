#include "platform/app/BMessenger.h"

#include "platform/app/BLooper.h"

BMessenger::BMessenger() {}
BMessenger::BMessenger(const BHandler* handler, const BLooper*, status_t* result)
	: mHandler(handler)
{
	if (result != nullptr)
		*result = B_OK;
}
BMessenger::BMessenger(const char* signature, team_id, status_t* result)
	: mSignature(signature)
{
	if (result != nullptr)
		*result = B_BAD_VALUE;
}
BMessenger::~BMessenger() {}
bool BMessenger::IsValid() const { return mHandler != nullptr; }
BHandler* BMessenger::Target(BLooper** looper) const
{
	if (looper != nullptr)
		*looper = nullptr;
	return const_cast<BHandler*>(mHandler);
}
bool BMessenger::LockTarget() const { return false; }
status_t BMessenger::SendMessage(uint32, BHandler*) const { return B_ERROR; }
status_t BMessenger::SendMessage(BMessage*, BHandler*) const { return B_ERROR; }
bool BMessenger::operator==(const BMessenger& other) const
{
	return mHandler == other.mHandler && mSignature == other.mSignature;
}
