#pragma once
// The folders that the threads of one walk share out. With more than one
// thread, every folder a thread meets goes here by its path, and each thread
// lists one folder at a time, taking the folder met last: the work spreads at
// once, and no thread keeps a folder open while it waits. Only paths wait
// here, no open folders.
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
	void Give(const std::string& path);
	// The next folder to walk; false once every thread waits and none is left,
	// or after a stop.
	bool Take(std::string* path);

private:
	bool Go() const { return mGo == nullptr || mGo->load(); }

	const int mThreads;
	const std::atomic<bool>* mGo;
	std::mutex mLock;
	std::condition_variable mWake;
	std::vector<std::string> mFolders;
	// Threads in Take; the one that walks the first folder is busy from the start.
	int mIdle = 0;
};
