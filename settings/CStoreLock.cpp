/*
 * Holds an exclusive flock from construction until the destructor closes the descriptor; a
 * negative mFd means not held.
 */
#include "settings/CStoreLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

CStoreLock::CStoreLock(const std::string& folder, const std::string& name)
{
	mFd = open((folder + "/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
		0600);
	if (mFd < 0)
		return;
	int locked;
	// A signal can interrupt the wait, so EINTR retries.
	while ((locked = flock(mFd, LOCK_EX)) != 0 && errno == EINTR) {
	}
	if (locked != 0) {
		close(mFd);
		mFd = -1;
	}
}

CStoreLock::~CStoreLock()
{
	if (mFd >= 0)
		close(mFd);
}
