#include "scan/CWalkPool.h"

#include <chrono>

namespace {

// How long a waiting thread sleeps before it looks at the go flag again.
constexpr std::chrono::milliseconds GO_POLL{20};

}

CWalkPool::CWalkPool(int threads, const std::atomic<bool>* go) : mThreads(threads), mGo(go)
{
}

CWalkPool::Lent::Lent(CWalkPool* pool, std::shared_ptr<const BDirectory> folder)
	: mPool(pool), mFolder(std::move(folder))
{
}

CWalkPool::Lent::~Lent()
{
	mPool->mLent--;
}

std::shared_ptr<const CWalkPool::Lent> CWalkPool::Lend(std::shared_ptr<const BDirectory> folder)
{
	if (++mLent > MOST_LENT) {
		mLent--;
		return nullptr;
	}
	return std::make_shared<const Lent>(this, std::move(folder));
}

void CWalkPool::Give(const BEntry& entry, std::shared_ptr<const Lent> parent)
{
	{
		std::lock_guard<std::mutex> guard(mLock);
		mFolders.push_back({entry, std::move(parent)});
	}
	mWake.notify_one();
}

bool CWalkPool::Take(Folder* folder)
{
	std::unique_lock<std::mutex> lock(mLock);
	mIdle++;
	for (;;) {
		if (!Go()) {
			mWake.notify_all();
			return false;
		}
		if (!mFolders.empty()) {
			*folder = std::move(mFolders.back());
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
