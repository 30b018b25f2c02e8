#pragma once
// Limits, open modes and node flavours of the storage kit.
#include <fcntl.h>
#include <sys/types.h>

#include "platform/support/SupportDefs.h"

inline constexpr int32 B_FILE_NAME_LENGTH = 256;
inline constexpr int32 B_PATH_NAME_LENGTH = 4096;
inline constexpr int32 B_ATTR_NAME_LENGTH = 256;

// Open modes of BFile, combined with |.
enum : uint32 {
	B_READ_ONLY = O_RDONLY,
	B_WRITE_ONLY = O_WRONLY,
	B_READ_WRITE = O_RDWR,
	B_CREATE_FILE = O_CREAT,
	B_ERASE_FILE = O_TRUNC,
	B_FAIL_IF_EXISTS = O_EXCL,
	B_OPEN_AT_END = O_APPEND
};

// What kind of node BDirectory::Contains looks for.
enum node_flavor {
	B_FILE_NODE = 0x01,
	B_SYMLINK_NODE = 0x02,
	B_DIRECTORY_NODE = 0x04,
	B_ANY_NODE = 0x07
};

// An attribute's type and size. Linux attributes carry no type: the known
// text attributes read as strings, the others as raw data.
struct attr_info {
	uint32 type;
	off_t size;
};

// The status of an errno value.
status_t status_from_errno(int error);
// What a status says, in the system's words ("Permission denied").
const char* status_text(status_t status);
