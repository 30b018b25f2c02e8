#include "platform/storage/AttrSource.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/storage/StorageDefs.h"

namespace {

// Debian 12's C library and kernel headers predate getxattrat; its number
// is the same on every architecture.
#ifndef SYS_getxattrat
constexpr long SYS_getxattrat = 464;
#endif

struct XattrArgs {
	alignas(8) uint64_t value;
	uint32_t size;
	uint32_t flags;
};

long CallGetxattrat(int folderFd, const char* name, const char* attr, void* buffer, size_t size)
{
	XattrArgs args{reinterpret_cast<uintptr_t>(buffer), static_cast<uint32_t>(size), 0};
	return syscall(SYS_getxattrat, folderFd, name, AT_SYMLINK_NOFOLLOW, attr, &args,
		sizeof(args));
}

// Asked once: a kernel without the call (or a filter that forbids it) says
// so for any file, here the root folder.
bool KernelHasGetxattrat()
{
	static const bool has = [] {
		long got = CallGetxattrat(AT_FDCWD, "/", "user.mime_type", nullptr, 0);
		return got >= 0 || (errno != ENOSYS && errno != EPERM);
	}();
	return has;
}

std::atomic<bool> gAllowGetxattrat{true};

// A missing attribute is B_ENTRY_NOT_FOUND; an entry that is gone itself
// (removed while it was walked) must not read as a file without one.
status_t AttrStatus(int error)
{
	return error == ENOENT ? B_FILE_ERROR : status_from_errno(error);
}

}  // namespace

AttrSource::AttrSource(int fd, int folderFd, const char* name, const char* path)
	: mFd(fd), mFolderFd(folderFd), mName(name), mPath(path)
{
}

AttrSource AttrSource::OfNode(int fd)
{
	return AttrSource(fd, -1, nullptr, nullptr);
}

AttrSource AttrSource::InFolder(int folderFd, const char* name, const char* path)
{
	return AttrSource(-1, folderFd, name, path);
}

bool AttrSource::UsesGetxattrat()
{
	return gAllowGetxattrat.load(std::memory_order_relaxed) && KernelHasGetxattrat();
}

void AttrSource::AllowGetxattrat(bool allow)
{
	gAllowGetxattrat.store(allow, std::memory_order_relaxed);
}

ssize_t AttrSource::Get(const char* attr, void* buffer, size_t size) const
{
	if (mFd >= 0)
		return fgetxattr(mFd, attr, buffer, size);
	if (mFolderFd >= 0 && UsesGetxattrat())
		return CallGetxattrat(mFolderFd, mName, attr, buffer, size);
	return lgetxattr(mPath, attr, buffer, size);
}

ssize_t AttrSource::GetStart(const char* attr, void* buffer, size_t size) const
{
	if (size > 0) {
		ssize_t got = Get(attr, buffer, size);
		if (got >= 0)
			return got;
		if (errno != ERANGE)
			return AttrStatus(errno);
	}
	std::vector<char> value;
	status_t status = GetWhole(attr, &value);
	if (status != B_OK)
		return status;
	size_t count = std::min(size, value.size());
	if (count > 0)
		memcpy(buffer, value.data(), count);
	return static_cast<ssize_t>(count);
}

status_t AttrSource::GetWhole(const char* attr, std::vector<char>* value) const
{
	// Most values fit the first guess, so most reads take a single call. Every
	// retry takes a larger buffer, up to the largest value there can be, so
	// even a value rewritten all the time is read in a few calls.
	value->resize(std::max<size_t>(value->capacity(), 1024));
	for (;;) {
		ssize_t got = Get(attr, value->data(), value->size());
		if (got >= 0) {
			value->resize(static_cast<size_t>(got));
			return B_OK;
		}
		if (errno != ERANGE)
			return AttrStatus(errno);
		if (value->size() >= MAX_VALUE)
			return B_BUFFER_OVERFLOW;
		ssize_t size = Get(attr, nullptr, 0);
		if (size < 0)
			return AttrStatus(errno);
		size_t wanted = std::max(static_cast<size_t>(size), 2 * value->size());
		value->resize(std::min(wanted, MAX_VALUE));
	}
}
