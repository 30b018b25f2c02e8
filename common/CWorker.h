#pragma once
// One thread of its own beside the window's, with its go flag: what a scan
// run or a registry update runs on. Whoever owns it starts it, stops it and
// joins it; the body polls Go() and returns soon after it drops.
#include <atomic>
#include <functional>

#include "platform/kernel/OS.h"
#include "platform/support/SupportDefs.h"

class CWorker {
public:
	CWorker() = default;
	// Stops and joins a thread that still runs.
	~CWorker();
	CWorker(const CWorker&) = delete;
	CWorker& operator=(const CWorker&) = delete;

	// Runs body on a new thread of that name and priority; false, with
	// nothing running, when the system has no thread to spare.
	bool Start(const char* name, std::function<int32()> body,
		int32 priority = B_NORMAL_PRIORITY);
	// Lowers the go flag, joins the thread and gives the body's result (0
	// when none ran).
	int32 Stop();
	// Joins the thread without asking it to stop.
	int32 Join();
	// Started and not yet joined.
	bool Runs() const { return mThread >= 0; }
	bool Go() const { return mGo.load(); }
	const std::atomic<bool>* GoFlag() const { return &mGo; }

private:
	static int32 Entry(void* worker);

	std::function<int32()> mBody;
	std::atomic<bool> mGo{true};
	thread_id mThread = -1;
};
