#include "platform/storage/BDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/storage/BPath.h"

namespace {

bool MatchesFlavor(const struct stat& st, int32 nodeFlags)
{
	if (S_ISREG(st.st_mode))
		return nodeFlags & B_FILE_NODE;
	if (S_ISDIR(st.st_mode))
		return nodeFlags & B_DIRECTORY_NODE;
	if (S_ISLNK(st.st_mode))
		return nodeFlags & B_SYMLINK_NODE;
	return nodeFlags == B_ANY_NODE;
}

bool IsDotOrDotDot(const char* name)
{
	return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

BDirectory::BDirectory() = default;

BDirectory::BDirectory(const char* path)
{
	SetTo(path);
}

BDirectory::BDirectory(const entry_ref* ref)
{
	SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry)
{
	SetTo(entry);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path)
{
	SetTo(dir, path);
}

BDirectory::~BDirectory()
{
	Unset();
}

status_t BDirectory::OpenDirectory(const BNode* dir, const char* path)
{
	Unset();
	status_t status = OpenNode(dir, path, O_RDONLY | O_DIRECTORY);
	if (status == B_OK)
		mPath = NodePath();
	return status;
}

status_t BDirectory::SetTo(const char* path)
{
	return OpenDirectory(nullptr, path);
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
	return OpenDirectory(nullptr, ref != nullptr ? ref->Path() : nullptr);
}

status_t BDirectory::SetTo(const BEntry* entry)
{
	if (entry == nullptr || entry->InitCheck() != B_OK) {
		Unset();
		return mStatus = B_BAD_VALUE;
	}
	return OpenDirectory(nullptr, entry->Path());
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
	if (dir == nullptr) {
		Unset();
		return mStatus = B_BAD_VALUE;
	}
	return OpenDirectory(dir, path);
}

void BDirectory::Unset()
{
	if (mListing != nullptr)
		closedir(mListing);
	mListing = nullptr;
	mPath.clear();
	BNode::Unset();
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (mStatus != B_OK)
		return mStatus;
	return entry->SetTo(mPath.c_str());
}

AttrSource BDirectory::AttrsOf(const BEntry* entry) const
{
	return AttrSource::InFolder(mStatus == B_OK ? mFd : -1, entry->Name(), entry->Path());
}

int BDirectory::OpenIn(const char* path, int flags) const
{
	if (mStatus != B_OK) {
		errno = EBADF;
		return -1;
	}
	return openat(mFd, path, flags | O_CLOEXEC);
}

// The listing reads through its own descriptor, so the node's stays free for
// attributes and lookups.
status_t BDirectory::OpenListing()
{
	if (mListing != nullptr)
		return B_OK;
	int fd = fcntl(mFd, F_DUPFD_CLOEXEC, 0);
	if (fd < 0)
		return status_from_errno(errno);
	mListing = fdopendir(fd);
	if (mListing == nullptr) {
		int error = errno;
		close(fd);
		return status_from_errno(error);
	}
	rewinddir(mListing);
	return B_OK;
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (mStatus != B_OK)
		return mStatus;
	status_t status = OpenListing();
	if (status != B_OK)
		return status;
	for (;;) {
		errno = 0;
		struct dirent* next = readdir(mListing);
		if (next == nullptr)
			return errno != 0 ? status_from_errno(errno) : B_ENTRY_NOT_FOUND;
		if (IsDotOrDotDot(next->d_name))
			continue;
		entry->SetFromListing(mPath, next->d_name, next->d_type);
		if (traverse && entry->IsSymLink()) {
			// A link that leads nowhere stays the link, so the listing goes on.
			BEntry target(entry->Path(), true);
			if (target.InitCheck() == B_OK)
				*entry = target;
		}
		return B_OK;
	}
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
	BEntry entry;
	status_t status = GetNextEntry(&entry);
	if (status == B_OK)
		status = entry.GetRef(ref);
	return status;
}

status_t BDirectory::Rewind()
{
	if (mStatus != B_OK)
		return mStatus;
	if (mListing != nullptr)
		rewinddir(mListing);
	return B_OK;
}

int32 BDirectory::CountEntries()
{
	if (Rewind() != B_OK)
		return mStatus;
	BEntry entry;
	int32 count = 0;
	while (GetNextEntry(&entry) == B_OK)
		count++;
	Rewind();
	return count;
}

bool BDirectory::Contains(const char* path, int32 nodeFlags) const
{
	if (mStatus != B_OK || path == nullptr || path[0] == '\0')
		return false;
	struct stat st;
	if (fstatat(mFd, path, &st, AT_SYMLINK_NOFOLLOW) != 0)
		return false;
	return MatchesFlavor(st, nodeFlags);
}

status_t BDirectory::GetStatFor(const char* path, struct stat* st) const
{
	if (mStatus != B_OK)
		return mStatus;
	if (path == nullptr || path[0] == '\0' || st == nullptr)
		return B_BAD_VALUE;
	return fstatat(mFd, path, st, AT_SYMLINK_NOFOLLOW) == 0 ? B_OK : status_from_errno(errno);
}

bool BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
	if (mStatus != B_OK || entry == nullptr || entry->InitCheck() != B_OK)
		return false;
	std::string prefix = mPath == "/" ? "/" : mPath + "/";
	std::string path = entry->Path();
	if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size())
		return false;
	return Contains(path.c_str() + prefix.size(), nodeFlags);
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
	if (mStatus != B_OK)
		return mStatus;
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (mkdirat(mFd, path, 0777) != 0)
		return status_from_errno(errno);
	return dir != nullptr ? dir->SetTo(this, path) : B_OK;
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	status_t status = entry->SetTo(this, path, traverse);
	if (status == B_OK && !entry->Exists()) {
		entry->Unset();
		status = B_ENTRY_NOT_FOUND;
	}
	return status;
}

bool BDirectory::IsRootDirectory() const
{
	struct stat self, parent;
	if (mStatus != B_OK || fstat(mFd, &self) != 0 || fstatat(mFd, "..", &parent, 0) != 0)
		return false;
	return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

status_t create_directory(const char* path, mode_t mode)
{
	BPath clean;
	status_t status = clean.SetTo(path);
	if (status != B_OK)
		return status;
	std::string full = clean.Path();
	for (size_t slash = full.find('/', 1);; slash = full.find('/', slash + 1)) {
		std::string part = full.substr(0, slash);
		if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
			return status_from_errno(errno);
		if (slash == std::string::npos)
			break;
	}
	struct stat st;
	if (stat(full.c_str(), &st) != 0)
		return status_from_errno(errno);
	return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}
