#include "platform/app/BClipboard.h"

#include "platform/app/BMessage.h"

BClipboard* be_clipboard = nullptr;

BClipboard::BClipboard(const char* name, bool)
	: mName(name), mData(new BMessage)
{
}
BClipboard::~BClipboard() { delete mData; }
bool BClipboard::Lock() { mLocks++; return true; }
void BClipboard::Unlock() { if (mLocks > 0) mLocks--; }
status_t BClipboard::Clear() { mData->MakeEmpty(); return B_OK; }
status_t BClipboard::Commit() { mCount++; return B_OK; }
status_t BClipboard::Revert() { return B_OK; }
BMessage* BClipboard::Data() const { return mLocks > 0 ? mData : nullptr; }
