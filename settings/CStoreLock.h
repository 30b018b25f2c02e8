#pragma once
// The advisory lock of one settings store: flock on "<name>.lock" beside the
// store's file. Every writer of the store, the window and the command line
// alike, holds it around reading, merging and replacing the file, so that
// writers in many processes take turns and none undoes another's change.
#include <string>

class CStoreLock {
public:
	// Waits for the lock of the file name in the folder. A lock file that
	// cannot be made leaves the store unlocked; its write then fails anyway.
	CStoreLock(const std::string& folder, const std::string& name);
	~CStoreLock();

	bool Held() const { return mFd >= 0; }

	CStoreLock(const CStoreLock&) = delete;
	CStoreLock& operator=(const CStoreLock&) = delete;

private:
	int mFd = -1;
};
