/*
 * Runs one scan on a worker thread: the constructor fixes options and rules, the setters give the
 * sources, and Start launches Walk, which drains the folders, then the listed paths, and finishes
 * the run. Sources and the end callback must be set before Start, since Walk reads them without a
 * lock.
 */
#include "scan/CScanRun.h"

#include <chrono>
#include <memory>

namespace {

// How often a command's wait looks at its own go flag (a signal handler may
// lower it, and can wake no one); the run's end wakes the wait at once.
constexpr std::chrono::milliseconds WAIT_STEP{20};

}

CScanRun::CScanRun(CMediaTypeList* types, CFindingSink* sink, const CScanOptions& options,
	TRules rules)
	: mScan(types, sink, mWorker.GoFlag())
{
	mScan.StartRun(options);
	for (const auto& rule : rules)
		mScan.AddRule(rule.first.c_str(), rule.second.c_str());
}

CScanRun::~CScanRun()
{
	Stop();
}

void CScanRun::SetFolders(std::vector<BEntry> folders)
{
	auto left = std::make_shared<std::vector<BEntry>>(std::move(folders));
	auto next = std::make_shared<size_t>(0);
	// Copies of this callable share one list and one position, so no folder is handed out twice.
	mNext = [left, next](BEntry* folder) {
		if (*next >= left->size())
			return false;
		*folder = (*left)[(*next)++];
		return true;
	};
}

void CScanRun::SetNextFolder(TNextFolder next)
{
	mNext = std::move(next);
}

void CScanRun::SetListed(TNextPath next)
{
	mListed = std::move(next);
}

void CScanRun::SetOnEnd(std::function<void()> ended)
{
	mEnded = std::move(ended);
}

bool CScanRun::Start(const char* name, int32 priority)
{
	mDone = false;
	return mWorker.Start(name, [this] { return Walk(); }, priority);
}

int32 CScanRun::Walk()
{
	BEntry folder;
	while (mWorker.Go() && mNext && mNext(&folder))
		mScan.CheckPath(&folder);
	std::string path;
	while (mWorker.Go() && mListed && mListed(&path))
		mScan.CheckListed(path.c_str());
	mScan.FinishRun();
	{
		// Set under the lock so that a waiter between its test and its sleep cannot miss the wake.
		std::lock_guard<std::mutex> guard(mEndLock);
		mDone = true;
	}
	mEnd.notify_all();
	// After a stop the callback is skipped, though FinishRun has been called.
	if (mWorker.Go() && mEnded)
		mEnded();
	return 0;
}

void CScanRun::Stop()
{
	mWorker.Stop();
}

void CScanRun::Wait(const std::atomic<bool>* go)
{
	std::unique_lock<std::mutex> lock(mEndLock);
	while (go != nullptr && !mDone.load() && mWorker.Runs()) {
		if (!go->load()) {
			lock.unlock();
			Stop();
			return;
		}
		mEnd.wait_for(lock, WAIT_STEP, [this] { return mDone.load(); });
	}
	// Walk takes this lock before it ends, so joining with it held could wait forever.
	lock.unlock();
	mWorker.Join();
}
