#pragma once
// Watches the trees below some folders and tells a listener of every file
// that is closed after writing, has its attributes changed, or comes into a
// tree (moved or renamed in, with a folder that is moved in, or as a new hard
// link), on the thread that runs the watcher.
//
// fanotify marks each file system as a whole where the process may (it takes
// CAP_SYS_ADMIN, and CAP_DAC_READ_SEARCH to find a folder by its handle);
// otherwise inotify watches every folder, and a folder that appears is
// watched before it is listed, so a file made in it at once is never missed.
// The events of one file are handed on once at once and then at most once per
// 100 ms. A lost event queue hands on every file of every tree again. While
// nothing happens the loop sleeps in poll without a timeout.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/support/SupportDefs.h"

class TreeWatcher {
public:
	enum TMechanism {
		MECHANISM_NONE,
		MECHANISM_FANOTIFY,
		MECHANISM_INOTIFY
	};

	class Listener {
	public:
		virtual ~Listener() = default;
		// A file (or what was one when its event came) to look at. True when
		// the call itself changed the file's attributes, so that the change
		// does not come back as an event of its own.
		virtual bool Changed(const char* path) = 0;
		// Events were lost: every file below root follows as Changed.
		virtual void Overflowed(const char* root) = 0;
	};

	// Events of one file within this time come as one.
	static constexpr std::chrono::milliseconds COALESCE{100};

	explicit TreeWatcher(Listener* listener);
	~TreeWatcher();

	// A folder whose tree is watched; before Start.
	void AddTree(const char* path);
	// Marks the file systems or watches the folders. On failure error says
	// why (a folder that cannot be read, the inotify watch limit).
	status_t Start(std::string* error);
	// Hands on changes until Stop (B_OK), or until a tree's volume is
	// unmounted, its folder goes or a new folder cannot be watched (an
	// error, and error says which).
	status_t Run(std::string* error);
	// Ends Run soon; safe from any thread and from a signal handler.
	void Stop();

	TMechanism Mechanism() const { return mMechanism; }
	static const char* MechanismName(TMechanism mechanism);
	// The folders inotify watches (none with fanotify, which marks file systems).
	size_t WatchedFolders() const { return mByWatch.size(); }

	TreeWatcher(const TreeWatcher&) = delete;
	TreeWatcher& operator=(const TreeWatcher&) = delete;

private:
	typedef std::chrono::steady_clock::time_point TTime;
	static constexpr uint32_t NONE = UINT32_MAX;

	// A watched tree.
	struct Tree {
		std::string path;
		dev_t device = 0;
		// Whether the mount table listed its device at the start.
		bool mounted = false;
	};
	// A folder inotify watches: its name within its parent, so a rename
	// changes one entry, and the path is put together when an event needs it.
	struct Folder {
		uint32_t parent = NONE;  // NONE for a tree's own folder
		int watch = -1;          // -1 once the folder is let go
		ino_t inode = 0;
		std::string name;        // a tree's whole path
	};
	// The coalescing of one file's events.
	struct Window {
		TTime end;
		bool again = false;
	};

	bool StartFanotify();
	status_t StartInotify(std::string* error);
	// Lists the folder and everything below it. With inotify, each folder is
	// watched before it is listed; with hand, every regular file met is
	// handed on. node is the folder's own (inotify).
	void Explore(const std::string& path, uint32_t node, bool hand);
	// Watches a folder; its node, or NONE (and the count of folders short of
	// watches goes up when the limit is reached).
	uint32_t Watch(const std::string& path, uint32_t parent, const char* name, ino_t inode);
	std::string FolderPath(uint32_t node) const;
	uint32_t TreeOf(uint32_t node) const;
	void LetGo(uint32_t node);
	std::string LimitText() const;

	// Reads every queued event; false when the watching must end (error set).
	bool ReadEvents(std::string* error);
	bool ReadFanotify(std::string* error);
	bool ReadInotify(std::string* error);
	// The folder of a fanotify event by its handle; "" when it is gone or
	// cannot be had.
	std::string HandlePath(const void* fsid, const void* handle);
	bool InsideTree(const std::string& path) const;
	// A new name in a folder: a hard link to a file is handed on, a file
	// still being written is not (its close follows).
	void Created(const std::string& path);
	void Overflowed();
	// Whether every tree's volume is still mounted; error says which is not.
	bool StillMounted(std::string* error) const;

	void Touch(std::string path);
	void HandDue();
	void EndWindows();
	int Timeout() const;

	Listener* mListener;
	std::vector<Tree> mTrees;
	TMechanism mMechanism = MECHANISM_NONE;
	int mEvents = -1;
	int mWake = -1;
	int mTable = -1;
	std::atomic<bool> mStopping{false};
	pid_t mSelf = 0;

	// fanotify: a descriptor on each marked file system by its fsid (to open
	// handles), and the folders whose handles were met.
	std::vector<std::pair<std::string, int>> mMounts;
	std::unordered_map<std::string, std::string> mHandles;

	// inotify
	std::vector<Folder> mFolders;
	std::vector<uint32_t> mFree;
	std::unordered_map<int, uint32_t> mByWatch;
	size_t mShortOfWatches = 0;
	// The files whose attributes the listener changed itself, while their
	// events are read.
	std::unordered_set<std::string> mOwn;

	std::unordered_map<std::string, Window> mWindows;
	std::deque<std::pair<TTime, std::string>> mEnds;
	std::vector<std::string> mDue;
};
