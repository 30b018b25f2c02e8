#pragma once
// Tells a target of the entries of one folder that are made or moved in,
// removed or moved out, or closed after writing: a B_NODE_MONITOR message
// with the "opcode" (B_ENTRY_CREATED, B_ENTRY_REMOVED, B_STAT_CHANGED) and the
// entry's "name", an empty name when events were lost (any entry may have
// changed). inotify, read by the application's event loop; made and deleted
// on its thread.
#include <string>

#include "platform/app/BMessenger.h"
#include "platform/support/SupportDefs.h"

class QSocketNotifier;

class FolderWatch {
public:
	FolderWatch(const char* path, BMessenger target);
	~FolderWatch();

	// B_OK while the folder is watched.
	status_t InitCheck() const { return mNotifier != nullptr ? B_OK : B_ERROR; }

	FolderWatch(const FolderWatch&) = delete;
	FolderWatch& operator=(const FolderWatch&) = delete;

private:
	void ReadEvents();

	BMessenger mTarget;
	int mFd = -1;
	QSocketNotifier* mNotifier = nullptr;
};
