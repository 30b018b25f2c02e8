/*
 * Keeps a folder open by descriptor and answers questions about its entries, mostly with calls
 * relative to that descriptor. The SetTo forms meet in OpenDirectory, which drops the old folder
 * before it opens the new one. Listing goes from GetNextEntry to NextRecord, which serves records
 * out of a buffer that getdents64 fills; the position in that buffer and the descriptor's own
 * offset belong together, so Rewind resets both. The free function at the end makes a whole path
 * of folders.
 */
#include "platform/storage/BDirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/storage/BPath.h"

namespace {

// A pipe, socket or device has no flag of its own, so it matches only when B_ANY_NODE is asked for
// exactly.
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

// Bytes of listing read at once: as many as a DIR stream reads.
constexpr size_t LISTING_BYTES = 32768;

}  // namespace

// One record of the kernel's listing (getdents64).
struct ListingRecord {
	uint64_t inode;
	int64_t offset;
	unsigned short length;
	unsigned char kind;
	char name[1];
};

namespace {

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
	// O_DIRECTORY makes the open fail for anything but a folder. The path is taken only on
	// success, so it stays empty after a failure.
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
	// Records left in the buffer belong to the old folder and must not be served for the next one.
	// The buffer itself is kept for reuse.
	mListed = 0;
	mRead = 0;
	mListingStarted = false;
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

// The result keeps pointers to the entry's name and path, so the entry must outlive it and stay
// unchanged meanwhile. With no open folder the descriptor is -1, and the read goes by path.
AttrSource BDirectory::AttrsOf(const BEntry* entry) const
{
	return AttrSource::InFolder(mStatus == B_OK ? mFd : -1, entry->Name(), entry->Path());
}

int BDirectory::OpenIn(const char* path, int flags) const
{
	if (mStatus != B_OK) {
		// Callers learn the reason from errno, so it is set here as a failed openat would set it.
		errno = EBADF;
		return -1;
	}
	return openat(mFd, path, flags | O_CLOEXEC);
}

// The record lies inside mListing and holds until a later call refills the buffer. Status is
// written only when null is returned, so the caller must preset it.
const ListingRecord* BDirectory::NextRecord(status_t* status)
{
	if (mRead >= mListed) {
		if (mListing == nullptr)
			mListing.reset(new char[LISTING_BYTES]);
		mListingStarted = true;
		long bytes = syscall(SYS_getdents64, mFd, mListing.get(), LISTING_BYTES);
		// Zero bytes means the end of the listing, a negative count an error.
		if (bytes <= 0) {
			*status = bytes < 0 ? status_from_errno(errno) : B_ENTRY_NOT_FOUND;
			mListed = mRead = 0;
			return nullptr;
		}
		mListed = size_t(bytes);
		mRead = 0;
	}
	const ListingRecord* record = reinterpret_cast<const ListingRecord*>(mListing.get() + mRead);
	// Records vary in length, so the step to the next one comes from the record itself.
	mRead += record->length;
	return record;
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (mStatus != B_OK)
		return mStatus;
	for (;;) {
		status_t status = B_OK;
		const ListingRecord* next = NextRecord(&status);
		if (next == nullptr)
			return status;
		if (IsDotOrDotDot(next->name))
			continue;
		entry->SetFromListing(mPath, next->name, next->kind);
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

// Moving the descriptor back is not enough: the buffered records must be dropped too, or the next
// read would go on in the middle of the old listing.
status_t BDirectory::Rewind()
{
	if (mStatus != B_OK)
		return mStatus;
	// A listing not yet begun is at its start already.
	if (mListingStarted && lseek(mFd, 0, SEEK_SET) < 0)
		return status_from_errno(errno);
	mListingStarted = false;
	mListed = mRead = 0;
	return B_OK;
}

// Counts by walking the listing from its start and rewinds afterwards, so a walk already under way
// begins again.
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
	// The slash at the end keeps siblings apart: for the folder /a/b, the path /a/bc does not
	// match, while /a/b/c/d does and is looked up as c/d. The root already ends in a slash and
	// gets no second one.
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
	// The process's umask narrows this mode.
	if (mkdirat(mFd, path, 0777) != 0)
		return status_from_errno(errno);
	// The new folder stays on disk even when opening it here fails.
	return dir != nullptr ? dir->SetTo(this, path) : B_OK;
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	status_t status = entry->SetTo(this, path, traverse);
	// An entry can be set to a name that does not exist, so existence is checked apart, and the
	// entry is cleared rather than left naming nothing.
	if (status == B_OK && !entry->Exists()) {
		entry->Unset();
		status = B_ENTRY_NOT_FOUND;
	}
	return status;
}

// The parent of / is / itself, so the inodes agree; at the root of another mounted file system the
// devices differ. Both count as a root.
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
	// Makes each prefix in turn: /a/b gives /a, then the whole path, where find returns npos and
	// the loop ends. The search starts at 1 to skip the leading slash.
	for (size_t slash = full.find('/', 1);; slash = full.find('/', slash + 1)) {
		std::string part = full.substr(0, slash);
		// An existing name is accepted here whatever it is; the stat below, which follows links,
		// then tells whether the last one is a folder.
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
