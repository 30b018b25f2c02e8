#pragma once
// The folders that the threads of one walk share out. With more than one
// thread, every folder a thread meets goes here, and each thread lists one
// folder at a time, taking the folder met last: the work spreads at once, and
// no thread keeps a folder open while it waits. A folder is reopened by its
// path; one whose path is too long for one look-up comes with its open parent
// folder (lent: kept open until the last folder given with it is opened), so
// depth costs the walk nothing and needs no thread of its own.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"

class CWalkPool {
public:
	// An open folder lent with the folders given in it; counted while it lives.
	class Lent {
	public:
		Lent(CWalkPool* pool, std::shared_ptr<const BDirectory> folder);
		~Lent();
		const BDirectory* Folder() const { return mFolder.get(); }

		Lent(const Lent&) = delete;
		Lent& operator=(const Lent&) = delete;

	private:
		CWalkPool* mPool;
		std::shared_ptr<const BDirectory> mFolder;
	};

	// A folder to walk: its entry and, when it was given with one, its open parent.
	struct Folder {
		BEntry entry;
		std::shared_ptr<const Lent> parent;
	};

	// Open folders lent at most at once, on top of those the threads list.
	static constexpr int MOST_LENT = 128;

	// go, when given, is the run's go flag: a stop ends every Take.
	CWalkPool(int threads, const std::atomic<bool>* go);

	int Threads() const { return mThreads; }
	// The folder entry of a listing; parent, when not null, is lent with it.
	void Give(const BEntry& entry, std::shared_ptr<const Lent> parent);
	// A new lent folder, or null when MOST_LENT are out already.
	std::shared_ptr<const Lent> Lend(std::shared_ptr<const BDirectory> folder);
	// The next folder to walk; false once every thread waits and none is left,
	// or after a stop.
	bool Take(Folder* folder);

private:
	bool Go() const { return mGo == nullptr || mGo->load(); }

	const int mThreads;
	const std::atomic<bool>* mGo;
	// Before the folders: the lent folders they hold count down into it.
	std::atomic<int> mLent{0};
	std::mutex mLock;
	std::condition_variable mWake;
	std::vector<Folder> mFolders;
	// Threads in Take; the one that walks the first folder is busy from the start.
	int mIdle = 0;
};
