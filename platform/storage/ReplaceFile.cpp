/*
 * Writes new content into a temporary file and renames it over the old one on Commit. Open pins
 * the folder as a descriptor, and every later step works relative to it, so the temporary file,
 * the kept-aside copies and the final name stay in one folder. An empty mTempName with an open
 * mFile means the file is still nameless. mStatus carries the first failure from Open or Write to
 * Commit, which then cancels. Cancel and a finished Commit both end in Close, after which a new
 * Open is needed.
 */
#include "platform/storage/ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/storage/BDirectory.h"
#include "platform/storage/StorageDefs.h"

namespace {

// Enough tries for a folder full of leftovers, few enough to end quickly.
constexpr int32 MAX_NAME_TRIES = 1000;
constexpr const char* TEMP_MARK = ".tmp.";

std::atomic<bool> GUnnamedAllowed{true};

status_t LastError()
{
	return status_from_errno(errno);
}

// Calls visit with the name of every entry of the folder.
void ForEachEntry(int folder, const std::function<void(const std::string&)>& visit)
{
	// A descriptor opened anew has its own read position, so each listing starts at the first
	// entry, and closedir can close it while the caller's folder stays open.
	const int listingFd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (listingFd < 0)
		return;
	DIR* listing = fdopendir(listingFd);
	if (listing == nullptr) {
		close(listingFd);
		return;
	}
	while (const dirent* entry = readdir(listing))
		visit(entry->d_name);
	closedir(listing);
}

// The number a text of decimal digits stands for, or -1.
long long DecimalValue(const std::string& text)
{
	// Eighteen digits at most always fit a long long, so atoll cannot overflow.
	if (text.empty() || text.size() > 18
		|| !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
		return -1;
	return std::atoll(text.c_str());
}

// Signal 0 sends nothing and only asks whether the process exists. Failing with EPERM means it
// runs under another user, so ESRCH alone counts as ended.
bool ProcessHasEnded(int pid)
{
	return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

ssize_t WriteAll(int fd, const char* bytes, size_t size)
{
	// write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on
	// from what was written.
	size_t written = 0;
	while (written < size) {
		const ssize_t now = write(fd, bytes + written, size - written);
		if (now < 0 && errno == EINTR)
			continue;
		if (now <= 0)
			return -1;
		written += static_cast<size_t>(now);
	}
	return static_cast<ssize_t>(written);
}

}  // namespace

ReplaceFile::~ReplaceFile()
{
	Cancel();
}

void ReplaceFile::SetUnnamedAllowed(bool allowed)
{
	GUnnamedAllowed = allowed;
}

status_t ReplaceFile::Open(const BDirectory* dir, const char* name)
{
	if (dir == nullptr || name == nullptr)
		return mStatus = B_BAD_VALUE;
	return OpenIn(dir->Path(), name);
}

status_t ReplaceFile::Open(const char* path)
{
	if (path == nullptr)
		return mStatus = B_BAD_VALUE;
	const std::string text(path);
	const size_t slash = text.rfind('/');
	if (slash == std::string::npos)
		return OpenIn(".", text);
	// "/name" splits into "/" and "name", "a/b" into "a" and "b". A path ending in a slash gives
	// an empty name, which OpenIn refuses.
	return OpenIn(slash == 0 ? "/" : text.substr(0, slash), text.substr(slash + 1));
}

status_t ReplaceFile::OpenIn(const std::string& folder, const std::string& name)
{
	// Must come before the members are set anew: it needs the old folder and temporary name to
	// remove content left uncommitted.
	Cancel();
	mKeptAside.clear();
	if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
		return mStatus = B_BAD_VALUE;
	mName = name;
	mFolder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (mFolder < 0)
		return mStatus = LastError();
	RemoveStaleTemps();
	mFile = GUnnamedAllowed ? openat(mFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mMode) : -1;
	const status_t status = mFile >= 0 ? B_OK : CreateNamed();
	if (status != B_OK) {
		Close();
		return mStatus = status;
	}
	return mStatus = B_OK;
}

std::string ReplaceFile::TempPrefix() const
{
	return "." + mName + TEMP_MARK + std::to_string(getpid()) + ".";
}

status_t ReplaceFile::CreateNamed()
{
	// Only a taken name leads to another try. errno is therefore still EEXIST after the loop only
	// when every number was taken.
	for (int32 i = 0; i < MAX_NAME_TRIES; i++) {
		mTempName = TempPrefix() + std::to_string(i);
		mFile = openat(mFolder, mTempName.c_str(),
			O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mMode);
		if (mFile >= 0)
			return B_OK;
		if (errno != EEXIST)
			break;
	}
	const status_t status = errno == EEXIST ? B_FILE_EXISTS : LastError();
	mTempName.clear();
	return status;
}

status_t ReplaceFile::NameUnnamed()
{
	// Following this link with AT_SYMLINK_FOLLOW reaches the open file itself, which is how an
	// O_TMPFILE file gets a name.
	const std::string self = "/proc/self/fd/" + std::to_string(mFile);
	for (int32 i = 0; i < MAX_NAME_TRIES; i++) {
		const std::string name = TempPrefix() + std::to_string(i);
		int linked = linkat(AT_FDCWD, self.c_str(), mFolder, name.c_str(), AT_SYMLINK_FOLLOW);
		// Without /proc, only a process with the right to look up any file can.
		if (linked != 0 && errno == ENOENT)
			linked = linkat(mFile, "", mFolder, name.c_str(), AT_EMPTY_PATH);
		if (linked == 0) {
			mTempName = name;
			return B_OK;
		}
		if (errno != EEXIST)
			return LastError();
	}
	return B_FILE_EXISTS;
}

ssize_t ReplaceFile::Write(const void* buffer, size_t size)
{
	if (mStatus != B_OK)
		return mStatus;
	if (WriteAll(mFile, static_cast<const char*>(buffer), size) < 0) {
		mStatus = LastError();
		return mStatus;
	}
	return static_cast<ssize_t>(size);
}

ssize_t ReplaceFile::Read(void*, size_t)
{
	return B_NOT_ALLOWED;
}

status_t ReplaceFile::Commit()
{
	status_t status = mStatus;
	// The content must be on disk before the rename, or a crash could leave the name on a file
	// whose data never arrived.
	if (status == B_OK && fsync(mFile) != 0)
		status = LastError();
	// linkat cannot replace an existing name, but renameat can in one step, so a nameless file
	// first takes a temporary name.
	if (status == B_OK && mTempName.empty())
		status = NameUnnamed();
	if (status == B_OK && !mAsideSuffix.empty())
		status = KeepAside();
	if (status == B_OK && renameat(mFolder, mTempName.c_str(), mFolder, mName.c_str()) != 0)
		status = LastError();
	if (status != B_OK) {
		// Cancel resets mStatus, so the error to return is held in the local status.
		Cancel();
		return status;
	}
	mTempName.clear();
	// The rename itself is made lasting too.
	fsync(mFolder);
	Close();
	return B_OK;
}

void ReplaceFile::Cancel()
{
	// Needs the folder still open, so it comes before Close. A nameless file needs no unlinking:
	// it vanishes when its descriptor is closed.
	if (!mTempName.empty() && mFolder >= 0)
		unlinkat(mFolder, mTempName.c_str(), 0);
	mTempName.clear();
	Close();
}

void ReplaceFile::Close()
{
	if (mFile >= 0)
		close(mFile);
	if (mFolder >= 0)
		close(mFolder);
	mFile = mFolder = -1;
	mStatus = B_NO_INIT;
}

// The old file gets a second name, so the name itself never goes missing.
status_t ReplaceFile::KeepAside()
{
	struct stat old = {};
	if (fstatat(mFolder, mName.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0)
		return errno == ENOENT ? B_OK : LastError();
	const std::string base = mName + mAsideSuffix;
	// Room for the new copy first, so that a kill at any moment leaves no
	// more than the copies kept.
	PruneAside(KEPT_ASIDE - 1);
	for (int32 tries = 0; tries < MAX_NAME_TRIES; tries++) {
		// The new number is one above the highest present, so gaps are not refilled and a higher
		// number means a newer copy. With NAME+suffix, .1 and .3 there, the next is .4; with none
		// there, the plain name is used.
		long long newest = -1;
		ForEachEntry(mFolder, [&](const std::string& entry) {
			if (entry == base)
				newest = std::max(newest, 0LL);
			else if (entry.compare(0, base.size() + 1, base + ".") == 0)
				newest = std::max(newest, DecimalValue(entry.substr(base.size() + 1)));
		});
		const std::string aside = newest < 0 ? base : base + "." + std::to_string(newest + 1);
		if (linkat(mFolder, mName.c_str(), mFolder, aside.c_str(), 0) == 0) {
			// The old file may be from before it held a secret.
			if (mMode != 0666)
				fchmodat(mFolder, aside.c_str(), mMode, 0);
			mKeptAside = aside;
			return B_OK;
		}
		// The name was taken between the listing and the link, so the folder is listed again.
		if (errno == EEXIST)
			continue;
		// File systems without hard links get a copy.
		const status_t copied = CopyOld(aside);
		if (copied == B_OK)
			mKeptAside = aside;
		if (copied != B_FILE_EXISTS)
			return copied;
	}
	return B_FILE_EXISTS;
}

status_t ReplaceFile::CopyOld(const std::string& aside)
{
	// O_NONBLOCK keeps the open from hanging when the name holds a pipe without a writer.
	const int from = openat(mFolder, mName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (from < 0)
		return LastError();
	const int to = openat(mFolder, aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mMode);
	if (to < 0) {
		const status_t status = errno == EEXIST ? B_FILE_EXISTS : LastError();
		close(from);
		return status;
	}
	char block[65536];
	ssize_t got = 0;
	bool copied = true;
	// An interrupted read leaves copied true and is tried again; any other failed read or write
	// ends the loop.
	while (copied && (got = read(from, block, sizeof(block))) != 0) {
		if (got < 0)
			copied = errno == EINTR;
		else
			copied = WriteAll(to, block, static_cast<size_t>(got)) == got;
	}
	// The status is taken before the descriptors are closed, since close may change errno.
	const status_t status = copied && fsync(to) == 0 ? B_OK : LastError();
	close(from);
	close(to);
	if (status != B_OK)
		unlinkat(mFolder, aside.c_str(), 0);
	return status;
}

// Removes all but the newest few kept-aside copies of the name.
void ReplaceFile::PruneAside(size_t keep)
{
	const std::string base = mName + mAsideSuffix;
	std::vector<std::pair<long long, std::string>> copies;
	ForEachEntry(mFolder, [&](const std::string& entry) {
		if (entry == base)
			copies.emplace_back(0, entry);
		else if (entry.compare(0, base.size() + 1, base + ".") == 0) {
			const long long number = DecimalValue(entry.substr(base.size() + 1));
			if (number > 0)
				copies.emplace_back(number, entry);
		}
	});
	// Highest number first, the plain name counting as 0 and so as the oldest. With keep 4 and
	// copies 0 to 4, only the plain name goes.
	std::sort(copies.begin(), copies.end(), std::greater<>());
	for (size_t i = keep; i < copies.size(); i++)
		unlinkat(mFolder, copies[i].second.c_str(), 0);
}

// ".NAME.tmp.PID.N": the PID of the process that made it.
bool ReplaceFile::IsTempName(const std::string& entry, int* pid) const
{
	// Read from the end, because NAME may hold dots itself: in ".a.txt.tmp.123.0" the last dot
	// precedes N and the one before it the PID. NAME is not compared with mName, so leftovers of
	// other files match too.
	const size_t lastDot = entry.rfind('.');
	if (entry.empty() || entry[0] != '.' || lastDot == std::string::npos || lastDot == 0)
		return false;
	const size_t pidDot = entry.rfind('.', lastDot - 1);
	if (pidDot == std::string::npos || pidDot < 4
		|| entry.compare(pidDot - 4, 5, TEMP_MARK) != 0
		|| DecimalValue(entry.substr(lastDot + 1)) < 0)
		return false;
	const long long value = DecimalValue(entry.substr(pidDot + 1, lastDot - pidDot - 1));
	if (value <= 0 || value > 0x7fffffff)
		return false;
	*pid = static_cast<int>(value);
	return true;
}

// Temporary files of processes that have ended will never be committed.
void ReplaceFile::RemoveStaleTemps()
{
	std::vector<std::string> stale;
	ForEachEntry(mFolder, [&](const std::string& entry) {
		int pid = 0;
		// This process's own files are spared, as another ReplaceFile may still be writing one.
		// Names are gathered first and removed after the listing has ended.
		if (IsTempName(entry, &pid) && pid != getpid() && ProcessHasEnded(pid))
			stale.push_back(entry);
	});
	for (const std::string& entry : stale)
		unlinkat(mFolder, entry.c_str(), 0);
}
