#include "scan/CWalkPool.h"

#include <chrono>

namespace {

// How long a waiting thread sleeps before it looks at the go flag again.
constexpr std::chrono::milliseconds GO_POLL{20};

}

CWalkPool::CWalkPool(int threads, const std::atomic<bool>* go) : mThreads(threads), mGo(go)
{
}

void CWalkPool::Give(const std::string& path)
{
	{
		std::lock_guard<std::mutex> guard(mLock);
		mFolders.push_back(path);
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
			return true;
		}
		// Every thread here and nothing left: no one can give more.
		if (mIdle == mThreads) {
			mWake.notify_all();
			return false;
		}
		mWake.wait_for(lock, GO_POLL);
	}
}
