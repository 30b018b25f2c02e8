/*
 * Opens a file system node, keeps its descriptor and path, and works on its extended attributes
 * through that descriptor. The constructors and SetTo variants settle on a path and, once their
 * arguments pass, hand it to OpenNode, which drops the old node first and reports B_OK only when
 * the new one is in place. The attribute, sync and stat calls test that status before they touch
 * the descriptor. Names go through AttrName on their way to the kernel; GetNextAttrName maps them
 * back while it steps through a list cached until RewindAttrs or Unset.
 */
#include "platform/storage/BNode.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/storage/AttrSource.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BPath.h"
#include "platform/support/TypeConstants.h"

namespace {

constexpr const char* USER_PREFIX = "user.";
constexpr const char* TYPE_ATTR = "BEOS:TYPE";
constexpr const char* TYPE_XATTR = "user.mime_type";

// A path the kernel refuses as too long is walked in pieces shorter than
// PATH_MAX, each looked up from the folder the one before reached.
int OpenInPieces(int at, const char* path, int flags, mode_t mode)
{
	// PATH_MAX counts the final NUL, so this is the longest text one call can take.
	const size_t most = PATH_MAX - 1;
	int folder = at;
	const char* rest = path;
	while (std::strlen(rest) > most) {
		const char* cut = rest + most;
		// Goes back to the last slash within reach, so a piece ends on a whole name. If none is
		// found past the start, the walk fails with ENAMETOOLONG.
		while (cut > rest && *cut != '/')
			cut--;
		int next = -1;
		if (cut > rest)
			next = openat(folder, std::string(rest, cut).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
		else
			errno = ENAMETOOLONG;
		// close may change errno, so the error is held across it. The caller's descriptor, at,
		// stays open; only folders opened here are closed.
		int error = errno;
		if (folder != at)
			close(folder);
		if (next < 0) {
			errno = error;
			return -1;
		}
		folder = next;
		rest = cut + 1;
	}
	int fd = openat(folder, rest, flags, mode);
	int error = errno;
	if (folder != at)
		close(folder);
	errno = error;
	return fd;
}

}  // namespace

BNode::BNode() = default;

BNode::BNode(const char* path)
{
	SetTo(path);
}

BNode::BNode(const entry_ref* ref)
{
	SetTo(ref);
}

BNode::BNode(const BEntry* entry)
{
	SetTo(entry);
}

BNode::BNode(const BDirectory* dir, const char* path)
{
	SetTo(dir, path);
}

BNode::~BNode()
{
	// In a destructor the virtual call runs BNode's own Unset, so a derived class must release its
	// own state itself.
	Unset();
}

status_t BNode::OpenNode(const BNode* dir, const char* path, int flags, mode_t mode)
{
	// The old node goes first, so a failed open leaves the object without a node and with the
	// error as its status.
	Unset();
	if (path == nullptr || (dir != nullptr && dir->mStatus != B_OK))
		return mStatus = B_BAD_VALUE;
	bool inside = dir != nullptr && path[0] != '/';
	// openat refuses an empty path, so "." stands for the folder itself: dir, or the current
	// folder without one.
	const char* where = path[0] == '\0' ? "." : path;
	int at = inside ? dir->mFd : AT_FDCWD;
	// O_NOCTTY keeps a terminal opened by its path from becoming the program's controlling
	// terminal.
	int fd = openat(at, where, flags | O_CLOEXEC | O_NOCTTY, mode);
	if (fd < 0 && errno == ENAMETOOLONG)
		fd = OpenInPieces(at, where, flags | O_CLOEXEC | O_NOCTTY, mode);
	if (fd < 0)
		return mStatus = status_from_errno(errno);
	// The scan opens every file by a clean absolute path: that one is taken as
	// it is, into the buffer kept from the last node.
	if (inside) {
		mNodePath.assign(dir->mNodePath);
		if (path[0] != '\0')
			mNodePath.append("/").append(path);
	} else {
		mNodePath.assign(path);
	}
	// With dir at "/", joining "etc" gives "//etc", which fails this test and is cleaned to
	// "/etc". A relative path is made absolute here too.
	if (mNodePath[0] != '/' || !IsCleanPath(mNodePath.c_str())) {
		BPath full(mNodePath.c_str());
		mNodePath.assign(full.Path() != nullptr ? full.Path() : "");
	}
	mFd = fd;
	return mStatus = B_OK;
}

status_t BNode::SetTo(const char* path)
{
	// Non-blocking, so a FIFO or a device never stalls the open.
	return OpenNode(nullptr, path, O_RDONLY | O_NONBLOCK);
}

status_t BNode::SetTo(const entry_ref* ref)
{
	return SetTo(ref != nullptr ? ref->Path() : nullptr);
}

status_t BNode::SetTo(const BEntry* entry)
{
	if (entry == nullptr || entry->InitCheck() != B_OK) {
		Unset();
		return mStatus = entry == nullptr ? B_BAD_VALUE : entry->InitCheck();
	}
	return SetTo(entry->Path());
}

status_t BNode::SetTo(const BDirectory* dir, const char* path)
{
	// OpenNode takes a null dir to mean no folder and would look a relative path up from the
	// current one, so null is refused here.
	if (dir == nullptr || dir->InitCheck() != B_OK) {
		Unset();
		return mStatus = B_BAD_VALUE;
	}
	return OpenNode(dir, path, O_RDONLY | O_NONBLOCK);
}

void BNode::Unset()
{
	if (mFd >= 0)
		close(mFd);
	mFd = -1;
	mStatus = B_NO_INIT;
	// clear keeps the buffer for the next node.
	mNodePath.clear();
	mAttrNames.clear();
	mAttrCursor = 0;
	mAttrsListed = false;
}

// Judges the text after each slash: "/a/..b" passes, "/a/.." and "/a/" fail. "/" alone passes
// because its final slash is also the first character.
bool BNode::IsCleanPath(const char* path)
{
	if (path[0] != '/')
		return false;
	for (const char* at = path; *at != '\0'; at++) {
		if (*at != '/')
			continue;
		const char* next = at + 1;
		bool dots = next[0] == '.' && (next[1] == '/' || next[1] == '\0'
			|| (next[1] == '.' && (next[2] == '/' || next[2] == '\0')));
		if (next[0] == '/' || dots || (next[0] == '\0' && at != path))
			return false;
	}
	return true;
}

std::string BNode::AttrName(const char* name)
{
	if (strcmp(name, TYPE_ATTR) == 0)
		return TYPE_XATTR;
	return std::string(USER_PREFIX) + name;
}

ssize_t BNode::ReadAttr(const char* name, type_code /*type*/, off_t offset, void* buffer,
	size_t length)
{
	if (mStatus != B_OK)
		return mStatus;
	if (name == nullptr || offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	std::string attr = AttrName(name);
	AttrSource source = AttrSource::OfNode(mFd);
	if (offset == 0)
		return source.GetStart(attr.c_str(), buffer, length);
	// A part further in: read the value whole and copy the part.
	std::vector<char> value;
	status_t status = source.GetWhole(attr.c_str(), &value);
	if (status != B_OK)
		return status;
	// Also keeps the unsigned subtraction below from wrapping. For a value of 10 bytes, offset 6
	// and length 8 give 4 bytes.
	if (static_cast<size_t>(offset) >= value.size())
		return 0;
	size_t count = std::min(length, value.size() - static_cast<size_t>(offset));
	if (count > 0)
		memcpy(buffer, value.data() + offset, count);
	return static_cast<ssize_t>(count);
}

status_t BNode::ReadAttrWhole(const char* name, std::vector<char>* value)
{
	if (mStatus != B_OK)
		return mStatus;
	if (name == nullptr || value == nullptr)
		return B_BAD_VALUE;
	return AttrSource::OfNode(mFd).GetWhole(AttrName(name).c_str(), value);
}

ssize_t BNode::WriteAttr(const char* name, type_code /*type*/, off_t offset, const void* buffer,
	size_t length)
{
	if (mStatus != B_OK)
		return mStatus;
	if (name == nullptr || offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	std::string attr = AttrName(name);
	std::vector<char> value;
	// The kernel replaces a value as a whole, so a write further in reads the old value, patches
	// it and stores it all. A missing attribute counts as empty.
	if (offset > 0) {
		status_t status = AttrSource::OfNode(mFd).GetWhole(attr.c_str(), &value);
		if (status != B_OK && status != B_ENTRY_NOT_FOUND)
			return status;
		// Bytes past the patch are kept and a gap is filled with zeros: 10 bytes patched at offset
		// 12 with length 2 become 14, bytes 10 and 11 being zero.
		value.resize(std::max(value.size(), static_cast<size_t>(offset) + length));
		if (length > 0)
			memcpy(value.data() + offset, buffer, length);
		buffer = value.data();
	}
	size_t total = offset > 0 ? value.size() : length;
	// Linux checks the file's permissions here, not the open mode, so a read-only descriptor will
	// do.
	if (fsetxattr(mFd, attr.c_str(), buffer, total, 0) != 0)
		return status_from_errno(errno);
	return static_cast<ssize_t>(length);
}

ssize_t BNode::WriteNewAttr(const char* name, type_code /*type*/, const void* buffer,
	size_t length)
{
	if (mStatus != B_OK)
		return mStatus;
	if (name == nullptr || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	if (fsetxattr(mFd, AttrName(name).c_str(), buffer, length, XATTR_CREATE) != 0)
		return status_from_errno(errno);
	return static_cast<ssize_t>(length);
}

status_t BNode::RemoveAttr(const char* name)
{
	if (mStatus != B_OK)
		return mStatus;
	if (name == nullptr)
		return B_BAD_VALUE;
	return fremovexattr(mFd, AttrName(name).c_str()) == 0 ? B_OK : status_from_errno(errno);
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info)
{
	if (mStatus != B_OK)
		return mStatus;
	if (name == nullptr || info == nullptr)
		return B_BAD_VALUE;
	// A null buffer of size 0 asks for the value's length without reading it.
	ssize_t size = AttrSource::OfNode(mFd).Get(AttrName(name).c_str(), nullptr, 0);
	if (size < 0)
		return status_from_errno(errno);
	info->size = size;
	// No type is stored with the value, so it is derived from the name alone; names not listed
	// here are reported as raw.
	bool isType = strcmp(name, TYPE_ATTR) == 0 || strcmp(name, "BEOS:APP_SIG") == 0;
	bool isText = isType || strcmp(name, "BEOS:FILE_TYPES") == 0;
	info->type = isType ? B_MIME_TYPE : isText ? B_STRING_TYPE : B_RAW_TYPE;
	return B_OK;
}

status_t BNode::GetNextAttrName(char* buffer)
{
	if (mStatus != B_OK)
		return mStatus;
	if (buffer == nullptr)
		return B_BAD_VALUE;
	// The first call takes the size, then the names. If either step fails the flag stays false,
	// and the next call lists afresh.
	if (!mAttrsListed) {
		ssize_t size = flistxattr(mFd, nullptr, 0);
		if (size < 0)
			return status_from_errno(errno);
		mAttrNames.resize(static_cast<size_t>(size));
		size = flistxattr(mFd, mAttrNames.data(), mAttrNames.size());
		if (size < 0)
			return status_from_errno(errno);
		mAttrNames.resize(static_cast<size_t>(size));
		mAttrsListed = true;
		mAttrCursor = 0;
	}
	const size_t prefix = strlen(USER_PREFIX);
	while (mAttrCursor < mAttrNames.size()) {
		const char* attr = mAttrNames.c_str() + mAttrCursor;
		// The list is NUL-ended names back to back, so the step is the length plus one: 15 for
		// "user.mime_type". It comes before the prefix test so that skipped names are passed too.
		mAttrCursor += strlen(attr) + 1;
		if (strncmp(attr, USER_PREFIX, prefix) != 0)
			continue;
		const char* name = strcmp(attr, TYPE_XATTR) == 0 ? TYPE_ATTR : attr + prefix;
		size_t length = std::min(strlen(name), static_cast<size_t>(B_ATTR_NAME_LENGTH - 1));
		memcpy(buffer, name, length);
		buffer[length] = '\0';
		return B_OK;
	}
	return B_ENTRY_NOT_FOUND;
}

status_t BNode::RewindAttrs()
{
	if (mStatus != B_OK)
		return mStatus;
	// Dropping the flag makes the next call read the list again, so attributes added or removed
	// since then show up.
	mAttrsListed = false;
	mAttrCursor = 0;
	return B_OK;
}

status_t BNode::Sync()
{
	if (mStatus != B_OK)
		return mStatus;
	return fsync(mFd) == 0 ? B_OK : status_from_errno(errno);
}

status_t BNode::GetStat(struct stat* st) const
{
	if (mStatus != B_OK)
		return mStatus;
	if (st == nullptr)
		return B_BAD_VALUE;
	return fstat(mFd, st) == 0 ? B_OK : status_from_errno(errno);
}
