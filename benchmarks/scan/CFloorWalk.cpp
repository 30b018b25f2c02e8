#include "benchmarks/scan/CFloorWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/storage/AttrSource.h"

namespace {

// An open folder, closed when the last of its subfolders waiting for a walker
// has been opened from it.
class OpenFolder {
public:
	explicit OpenFolder(DIR* dir) : mDir(dir) {}
	~OpenFolder() { closedir(mDir); }
	DIR* Dir() const { return mDir; }
	int Fd() const { return dirfd(mDir); }

	OpenFolder(const OpenFolder&) = delete;
	OpenFolder& operator=(const OpenFolder&) = delete;

private:
	DIR* mDir;
};

// A folder to list: its name inside its open parent (none for the root), and
// its path.
struct Pending {
	std::shared_ptr<OpenFolder> parent;
	std::string name;
	std::string path;
};

// The folders still to list, and how many walkers are listing one.
class Stack {
public:
	explicit Stack(const std::string& root) : mFolders{{nullptr, root, root}} {}

	bool Pop(Pending* folder)
	{
		std::unique_lock<std::mutex> lock(mLock);
		mWake.wait(lock, [&] { return !mFolders.empty() || mBusy == 0; });
		if (mFolders.empty())
			return false;
		*folder = std::move(mFolders.back());
		mFolders.pop_back();
		mBusy++;
		return true;
	}

	void Done(std::vector<Pending>* found)
	{
		std::lock_guard<std::mutex> lock(mLock);
		for (Pending& folder : *found)
			mFolders.push_back(std::move(folder));
		found->clear();
		mBusy--;
		mWake.notify_all();
	}

private:
	std::mutex mLock;
	std::condition_variable mWake;
	std::vector<Pending> mFolders;
	int mBusy = 0;
};

// Opened inside its parent, so neither depth nor the length of the path costs
// more than one look-up.
void ListFolder(Pending* folder, bool getxattrat, std::vector<Pending>* found, long* files)
{
	int fd = openat(folder->parent != nullptr ? folder->parent->Fd() : AT_FDCWD,
		folder->name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	folder->parent.reset();
	if (fd < 0)
		return;
	DIR* dir = fdopendir(fd);
	if (dir == nullptr) {
		close(fd);
		return;
	}
	std::shared_ptr<OpenFolder> open = std::make_shared<OpenFolder>(dir);
	char type[256];
	std::string path;
	while (struct dirent* entry = readdir(dir)) {
		const char* name = entry->d_name;
		if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
			continue;
		if (entry->d_type == DT_DIR)
			found->push_back({open, name, folder->path + "/" + name});
		else if (entry->d_type == DT_REG) {
			if (!getxattrat)
				path.assign(folder->path).append("/").append(name);
			AttrSource::InFolder(getxattrat ? fd : -1, name, path.c_str())
				.Get("user.mime_type", type, sizeof(type));
			(*files)++;
		}
	}
}

}  // namespace

CFloorWalk::TResult CFloorWalk::Run(const std::string& root, int threads, bool getxattrat)
{
	std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
	Stack stack(root);
	std::atomic<long> files{0};
	std::atomic<long> folders{0};
	auto walk = [&] {
		Pending folder;
		std::vector<Pending> found;
		long mine = 0, listed = 0;
		while (stack.Pop(&folder)) {
			ListFolder(&folder, getxattrat, &found, &mine);
			listed += long(found.size());
			stack.Done(&found);
		}
		files += mine;
		folders += listed;
	};
	std::vector<std::thread> walkers;
	for (int t = 1; t < threads; t++)
		walkers.emplace_back(walk);
	walk();
	for (std::thread& walker : walkers)
		walker.join();
	TResult result;
	result.files = files;
	result.folders = folders;
	result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	return result;
}
