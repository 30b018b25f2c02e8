#pragma once
// The desktop clipboard. The data message holds one field per type (for
// text: "text/plain" of type B_MIME_TYPE); Commit hands the text on to the
// desktop. GUI thread only.
#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"

class BMessage;

class BClipboard {
public:
	explicit BClipboard(const char* name, bool transient = false);
	virtual ~BClipboard();

	const char* Name() const { return mName.String(); }
	bool Lock();
	void Unlock();
	bool IsLocked() const { return mLocks > 0; }
	// Empties the data message (lock held).
	status_t Clear();
	// Puts the data message's "text/plain" text on the desktop clipboard
	// (lock held). B_ERROR without a desktop clipboard.
	status_t Commit();
	// Reads the desktop's text back into the data message.
	status_t Revert();
	// The data message, null unless the clipboard is locked.
	BMessage* Data() const;
	// How many times Commit has changed the clipboard.
	uint32 SystemCount() const { return mCount; }

private:
	BString mName;
	BMessage* mData;
	int32 mLocks = 0;
	uint32 mCount = 0;
};

// Created with the application.
extern BClipboard* be_clipboard;
