#include "checker/CWalkPool.h"

#include <chrono>

namespace {

// How long a waiting thread sleeps before it looks at the go flag again.
constexpr std::chrono::milliseconds GO_POLL{20};

}

// The thread that walks the first folder is busy from the start.
CWalkPool::CWalkPool(int threads, const std::atomic<bool>* go)
	: mThreads(threads), mGo(go), mIdle(0)
{
}

// Whether a thread will be left waiting once the folders here are taken.
int CWalkPool::StillWaiting() const
{
	return mIdle > int(mFolders.size()) ? 1 : 0;
}

void CWalkPool::Give(const std::string& path)
{
	{
		std::lock_guard<std::mutex> guard(mLock);
		mFolders.push_back(path);
		mWaiting.store(StillWaiting(), std::memory_order_relaxed);
	}
	mWake.notify_one();
}

bool CWalkPool::Take(std::string* path)
{
	std::unique_lock<std::mutex> lock(mLock);
	mIdle++;
	for (;;) {
		if (!Go()) {
			mWake.notify_all();
			return false;
		}
		if (!mFolders.empty()) {
			*path = std::move(mFolders.back());
			mFolders.pop_back();
			mIdle--;
			break;
		}
		// Every thread here and nothing left: no one can give more.
		if (mIdle == mThreads) {
			mWaiting.store(0, std::memory_order_relaxed);
			mWake.notify_all();
			return false;
		}
		mWaiting.store(1, std::memory_order_relaxed);
		mWake.wait_for(lock, GO_POLL);
	}
	mWaiting.store(StillWaiting(), std::memory_order_relaxed);
	return true;
}
