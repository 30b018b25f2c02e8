#pragma once
// The folders that the threads of one walk share out. A thread that meets a
// folder while another thread has nothing to do hands it over by its path
// instead of walking it itself; otherwise it walks it depth first, as a
// single thread would. Only paths wait here, no open folders, so the open
// folders stay bounded by what each thread keeps open.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class CWalkPool {
public:
	// go, when given, is the run's go flag: a stop ends every Take.
	CWalkPool(int threads, const std::atomic<bool>* go);

	int Threads() const { return mThreads; }
	// Whether a thread waits for a folder.
	bool Hungry() const { return mWaiting.load(std::memory_order_relaxed) > 0; }
	void Give(const std::string& path);
	// The next folder to walk; false once every thread waits and none is left,
	// or after a stop.
	bool Take(std::string* path);

private:
	bool Go() const { return mGo == nullptr || mGo->load(); }
	// Under mLock.
	int StillWaiting() const;

	const int mThreads;
	const std::atomic<bool>* mGo;
	std::mutex mLock;
	std::condition_variable mWake;
	std::vector<std::string> mFolders;
	// Threads in Take, the first one included until it starts.
	int mIdle;
	std::atomic<int> mWaiting{0};
};
