#pragma once
// Watches the mount table of the process and reports each device that appears
// or disappears, from a thread of its own. The kernel marks the table with
// POLLPRI whenever it changes; the watcher then reads it again and compares.
#include <sys/types.h>

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/support/SupportDefs.h"

class BMessage;

class MountWatcher {
public:
	// Gets each notice as a B_NODE_MONITOR message; called on the watcher's
	// thread.
	typedef std::function<void(BMessage* notice)> Sink;

	// path: the table to watch (the kernel's own by default).
	explicit MountWatcher(Sink sink, const char* path = nullptr);
	// Stops the thread; no notice arrives after it returns.
	~MountWatcher();

	// B_OK, or an error when the table cannot be opened or the thread not made.
	status_t Start();
	void Stop();

	// Reads the table again and reports the differences now (the thread does
	// this on every change; tests and slow polls call it directly).
	void Check();

	// The notices of a device (exposed for the roster and for tests).
	static void MakeMountedNotice(BMessage* notice, dev_t device);
	static void MakeUnmountedNotice(BMessage* notice, dev_t device);

	MountWatcher(const MountWatcher&) = delete;
	MountWatcher& operator=(const MountWatcher&) = delete;

private:
	void Run();
	std::set<dev_t> ReadDevices() const;

	Sink mSink;
	std::string mPath;
	std::mutex mLock;
	std::set<dev_t> mKnown;
	std::thread mThread;
	int mTableFd = -1;
	int mWakeFd = -1;
};
