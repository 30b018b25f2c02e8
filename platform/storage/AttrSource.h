#pragma once
// Where extended attributes are read from: an open node, or an entry of an
// open folder that is not opened at all. An entry's attribute costs one
// system call: getxattrat(folder, name) on kernels that have it (Linux 6.13,
// found out at the first read), else lgetxattr on the entry's absolute path.
// Links are never followed.
#include <sys/types.h>

#include <vector>

#include "platform/support/SupportDefs.h"

class AttrSource {
public:
	// The largest value Linux keeps (XATTR_SIZE_MAX), and so the most a read allocates.
	static constexpr size_t MAX_VALUE = 65536;

	static AttrSource OfNode(int fd);
	// folderFd may be -1: the entry is then read by its path alone.
	static AttrSource InFolder(int folderFd, const char* name, const char* path);

	// One system call: the value's size, or -1 with errno (ERANGE: the buffer is
	// too short; size 0 asks for the size).
	ssize_t Get(const char* attr, void* buffer, size_t size) const;
	// Statuses: B_ENTRY_NOT_FOUND for a missing attribute, B_FILE_ERROR for an
	// entry that is gone, else the error's status.
	// The start of the value, cut at size; the bytes copied or a status. A value
	// longer than the buffer is read whole once and cut.
	ssize_t GetStart(const char* attr, void* buffer, size_t size) const;
	// The whole value. A value that grows between the calls is asked for its new
	// size and read again, so it never comes back cut.
	status_t GetWhole(const char* attr, std::vector<char>* value) const;

	// Whether entries are read by getxattrat. Tests and benchmarks may turn it off
	// to take the path read on any kernel.
	static bool UsesGetxattrat();
	static void AllowGetxattrat(bool allow);

private:
	AttrSource(int fd, int folderFd, const char* name, const char* path);

	int mFd;
	int mFolderFd;
	const char* mName;
	const char* mPath;
};
