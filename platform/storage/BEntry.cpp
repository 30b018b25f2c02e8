/*
 * Holds an absolute path with a status and works on the file system by that path, without keeping
 * anything open. The SetTo overloads lead to the one that takes a path, which cleans it, checks
 * the parent folder and may resolve a link. BDirectory fills entries through SetFromListing
 * instead, which skips those checks and stores the kind read from the listing. IsFile, IsDirectory
 * and IsSymLink answer from that kind when it is known and otherwise ask BStatable.
 */
#include "platform/storage/BEntry.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/storage/BDirectory.h"
#include "platform/storage/BPath.h"

namespace {

// Expects an absolute path: "/a/b" gives "/a", and "/a" gives "/", where cutting at the slash
// would leave an empty string.
std::string ParentOf(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

BEntry::BEntry() = default;

BEntry::BEntry(const char* path, bool traverse)
{
	SetTo(path, traverse);
}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse)
{
	SetTo(dir, path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse)
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const BEntry& other) = default;
BEntry& BEntry::operator=(const BEntry& other) = default;
BEntry::~BEntry() = default;

status_t BEntry::SetTo(const char* path, bool traverse)
{
	// Also resets mKind, so an entry reused after a listing does not keep the kind of its former
	// path.
	Unset();
	BPath clean;
	status_t status = clean.SetTo(path);
	if (status != B_OK)
		return mStatus = status;
	std::string full = clean.Path();
	if (full != "/") {
		// An entry may be missing, but never its folder.
		struct stat parent;
		if (stat(ParentOf(full).c_str(), &parent) != 0)
			return mStatus = status_from_errno(errno);
		if (!S_ISDIR(parent.st_mode))
			return mStatus = B_NOT_A_DIRECTORY;
	}
	struct stat st;
	// lstat looks at the link itself, so realpath runs only for links. A path that does not exist
	// is kept as it is, but a link whose target is missing makes the whole call fail.
	if (traverse && lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
		char* target = realpath(full.c_str(), nullptr);
		if (target == nullptr)
			return mStatus = status_from_errno(errno);
		full = target;
		free(target);
	}
	mPath = full;
	return mStatus = B_OK;
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
	// Tested before dir is looked at, so an absolute path works even with a null or unset dir.
	if (path != nullptr && path[0] == '/')
		return SetTo(path, traverse);
	if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr) {
		Unset();
		return mStatus = B_BAD_VALUE;
	}
	std::string full = std::string(dir->Path()) + "/" + path;
	return SetTo(full.c_str(), traverse);
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	if (ref == nullptr) {
		Unset();
		return mStatus = B_BAD_VALUE;
	}
	return SetTo(ref->Path(), traverse);
}

// Nothing is looked up on disk: the caller vouches that name was just read from dirPath. kind is
// the d_type of the listing, and its DT_UNKNOWN is 0 like KIND_UNKNOWN, so file systems that
// report no kind lead to the stat path by themselves.
void BEntry::SetFromListing(const std::string& dirPath, const char* name, unsigned char kind)
{
	// assign and append keep the string's buffer: no allocation per entry.
	mPath.assign(dirPath);
	if (mPath.empty() || mPath.back() != '/')
		mPath += '/';
	mPath += name;
	mKind = kind;
	mStatus = B_OK;
}

void BEntry::Unset()
{
	mPath.clear();
	mStatus = B_NO_INIT;
	mKind = KIND_UNKNOWN;
}

bool BEntry::Exists() const
{
	struct stat st;
	return GetStat(&st) == B_OK;
}

status_t BEntry::GetPath(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	return path->SetTo(this);
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (mStatus != B_OK)
		return mStatus;
	ref->SetPath(mPath.c_str());
	return B_OK;
}

status_t BEntry::GetParent(BEntry* parent) const
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	if (mStatus != B_OK || mPath == "/")
		return mStatus != B_OK ? mStatus : B_ENTRY_NOT_FOUND;
	return parent->SetTo(ParentOf(mPath).c_str());
}

status_t BEntry::GetParent(BDirectory* parent) const
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	if (mStatus != B_OK || mPath == "/")
		return mStatus != B_OK ? mStatus : B_ENTRY_NOT_FOUND;
	return parent->SetTo(ParentOf(mPath).c_str());
}

// Points into mPath, so it holds only until the entry changes. In "/a/b.txt" the last slash is at
// 2 and the name starts at 3; the root has nothing after its slash and is answered separately.
const char* BEntry::Name() const
{
	if (mStatus != B_OK)
		return "";
	if (mPath == "/")
		return "/";
	return mPath.c_str() + mPath.rfind('/') + 1;
}

status_t BEntry::GetName(char* buffer) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (mStatus != B_OK)
		return mStatus;
	// Longer names are cut, which leaves the last byte of the buffer for the NUL.
	size_t length = std::min(strlen(Name()), static_cast<size_t>(B_FILE_NAME_LENGTH - 1));
	memcpy(buffer, Name(), length);
	buffer[length] = '\0';
	return B_OK;
}

status_t BEntry::Remove()
{
	if (mStatus != B_OK)
		return mStatus;
	// rmdir takes only empty folders. A link to a folder is not a directory here, so unlink
	// removes the link and leaves its target.
	int result = IsDirectory() ? rmdir(mPath.c_str()) : unlink(mPath.c_str());
	return result == 0 ? B_OK : status_from_errno(errno);
}

status_t BEntry::Rename(const char* newName, bool clobber)
{
	if (mStatus != B_OK)
		return mStatus;
	if (newName == nullptr || newName[0] == '\0')
		return B_BAD_VALUE;
	// A bare name stays in the same folder: "/a/b" renamed to "c" becomes "/a/c". For an entry
	// directly under the root this gives "//c", which Clean then tidies.
	std::string target = newName[0] == '/' ? std::string(newName)
		: ParentOf(mPath) + "/" + newName;
	target = BPath::Clean(target);
	// With RENAME_NOREPLACE the kernel tests for the target and renames in one step.
	unsigned int flags = clobber ? 0 : RENAME_NOREPLACE;
	if (renameat2(AT_FDCWD, mPath.c_str(), AT_FDCWD, target.c_str(), flags) != 0) {
		if (errno != EINVAL || clobber)
			return status_from_errno(errno);
		// A file system without the no-replace flag: test first, then rename.
		struct stat st;
		if (lstat(target.c_str(), &st) == 0)
			return B_FILE_EXISTS;
		if (rename(mPath.c_str(), target.c_str()) != 0)
			return status_from_errno(errno);
	}
	// Changed only after the rename worked, so a failed call leaves the entry at its old place.
	mPath = target;
	return B_OK;
}

status_t BEntry::GetStat(struct stat* st) const
{
	if (mStatus != B_OK)
		return mStatus;
	if (st == nullptr)
		return B_BAD_VALUE;
	// lstat, so the entry stands for a link and not its target; Exists is therefore true for a
	// link that leads nowhere.
	return lstat(mPath.c_str(), st) == 0 ? B_OK : status_from_errno(errno);
}

bool BEntry::IsFile() const
{
	// The kind dates from the moment of the listing and costs no system call; it is not refreshed
	// if the file is replaced later.
	if (mStatus == B_OK && mKind != KIND_UNKNOWN)
		return mKind == DT_REG;
	return BStatable::IsFile();
}

bool BEntry::IsDirectory() const
{
	if (mStatus == B_OK && mKind != KIND_UNKNOWN)
		return mKind == DT_DIR;
	return BStatable::IsDirectory();
}

bool BEntry::IsSymLink() const
{
	if (mStatus == B_OK && mKind != KIND_UNKNOWN)
		return mKind == DT_LNK;
	return BStatable::IsSymLink();
}

bool BEntry::operator==(const BEntry& other) const
{
	// Compares the paths as text: two names of the same file are different entries, and mKind
	// plays no part.
	return mStatus == other.mStatus && mPath == other.mPath;
}
