/*
 * Reports devices that come and go by comparing successive readings of a mount table. Start opens
 * the table and a wake-up descriptor, records the present devices and launches Run, which sleeps
 * in poll and calls Check on a change. Check guards mKnown with mLock and calls the sink while
 * holding it, so the sink must not call Check itself.
 */
#include "platform/storage/MountWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "platform/app/AppDefs.h"
#include "platform/app/BMessage.h"
#include "platform/storage/MountTable.h"
#include "platform/storage/StorageDefs.h"

MountWatcher::MountWatcher(Sink sink, const char* path)
	:
	mSink(std::move(sink)),
	mPath(path != nullptr ? path : MountTable::DEFAULT_PATH)
{
}

MountWatcher::~MountWatcher()
{
	Stop();
}

status_t MountWatcher::Start()
{
	if (mThread.joinable())
		return B_OK;
	mTableFd = open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
	if (mTableFd < 0)
		return status_from_errno(errno);
	mWakeFd = eventfd(0, EFD_CLOEXEC);
	if (mWakeFd < 0) {
		status_t status = status_from_errno(errno);
		close(mTableFd);
		mTableFd = -1;
		return status;
	}
	{
		std::lock_guard<std::mutex> guard(mLock);
		// Devices mounted before this point produce no notice. The table is already open, so a
		// change during the reading still wakes the first poll.
		mKnown = ReadDevices();
	}
	mThread = std::thread(&MountWatcher::Run, this);
	return B_OK;
}

void MountWatcher::Stop()
{
	if (mThread.joinable()) {
		uint64_t one = 1;
		if (write(mWakeFd, &one, sizeof(one)) < 0) {
			// An eventfd write fails only on overflow, which a single stop cannot reach.
		}
		// The thread must be gone before the descriptors are closed, because it still polls them.
		mThread.join();
	}
	if (mTableFd >= 0)
		close(mTableFd);
	if (mWakeFd >= 0)
		close(mWakeFd);
	mTableFd = mWakeFd = -1;
}

void MountWatcher::Run()
{
	for (;;) {
		struct pollfd fds[2] = {{mTableFd, POLLPRI, 0}, {mWakeFd, POLLIN, 0}};
		if (poll(fds, 2, -1) < 0) {
			if (errno == EINTR)
				continue;
			return;
		}
		// Stopping is tested first, so a change pending at the same moment is not reported.
		if (fds[1].revents != 0)
			return;
		if ((fds[0].revents & (POLLPRI | POLLERR)) != 0)
			Check();
	}
}

void MountWatcher::Check()
{
	std::lock_guard<std::mutex> guard(mLock);
	std::set<dev_t> now = ReadDevices();
	// Only ids are compared: another mount of a known device, or a changed mount point, gives no
	// notice.
	for (dev_t device : now) {
		if (mKnown.count(device) == 0) {
			BMessage notice;
			MakeMountedNotice(&notice, device);
			mSink(&notice);
		}
	}
	for (dev_t device : mKnown) {
		if (now.count(device) == 0) {
			BMessage notice;
			MakeUnmountedNotice(&notice, device);
			mSink(&notice);
		}
	}
	mKnown.swap(now);
}

std::set<dev_t> MountWatcher::ReadDevices() const
{
	std::set<dev_t> devices;
	MountTable table(mPath.c_str());
	for (const MountTable::Mount& mount : table.Mounts())
		devices.insert(mount.device);
	return devices;
}

void MountWatcher::MakeMountedNotice(BMessage* notice, dev_t device)
{
	notice->what = B_NODE_MONITOR;
	notice->AddInt32("opcode", B_DEVICE_MOUNTED);
	notice->AddInt32("new device", int32(device));
}

void MountWatcher::MakeUnmountedNotice(BMessage* notice, dev_t device)
{
	notice->what = B_NODE_MONITOR;
	notice->AddInt32("opcode", B_DEVICE_UNMOUNTED);
	notice->AddInt32("device", int32(device));
}
