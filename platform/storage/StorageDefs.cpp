/*
 * Translates between errno values and the kit's status codes, and from a status to a text. Several
 * errno values share one status, so the way back is not exact: EPERM becomes B_PERMISSION_DENIED,
 * whose text is that of EACCES.
 */
#include "platform/storage/StorageDefs.h"

#include <cerrno>
#include <cstring>

status_t status_from_errno(int error)
{
	switch (error) {
		case 0:
			return B_OK;
		case ENOENT:
		case ENODATA:
			return B_ENTRY_NOT_FOUND;
		case EEXIST:
			return B_FILE_EXISTS;
		case ENOTDIR:
			return B_NOT_A_DIRECTORY;
		case EISDIR:
			return B_IS_A_DIRECTORY;
		case EACCES:
		case EPERM:
			return B_PERMISSION_DENIED;
		case ERANGE:
		case ENAMETOOLONG:
		case E2BIG:
			return B_BUFFER_OVERFLOW;
		case ENOSPC:
		case EDQUOT:
			return B_DEVICE_FULL;
		case ENOMEM:
			return B_NO_MEMORY;
		// On Linux EOPNOTSUPP has the same value, so it lands here too and cannot have a case of
		// its own.
		case ENOTSUP:
			return B_UNSUPPORTED;
		case EINVAL:
		case ELOOP:
			return B_BAD_VALUE;
		case EBUSY:
			return B_BUSY;
		case EIO:
			return B_IO_ERROR;
		case EROFS:
			return B_READ_ONLY_DEVICE;
		default:
			return B_FILE_ERROR;
	}
}

// The text belongs to the C library or is a literal, so the caller must not free it.
const char* status_text(status_t status)
{
	switch (status) {
		case B_OK:
			return "Success";
		case B_ENTRY_NOT_FOUND:
			return std::strerror(ENOENT);
		case B_FILE_EXISTS:
			return std::strerror(EEXIST);
		case B_NOT_A_DIRECTORY:
			return std::strerror(ENOTDIR);
		case B_IS_A_DIRECTORY:
			return std::strerror(EISDIR);
		case B_PERMISSION_DENIED:
			return std::strerror(EACCES);
		case B_BUFFER_OVERFLOW:
			return std::strerror(ERANGE);
		case B_DEVICE_FULL:
			return std::strerror(ENOSPC);
		case B_NO_MEMORY:
			return std::strerror(ENOMEM);
		case B_UNSUPPORTED:
			return std::strerror(ENOTSUP);
		case B_BAD_VALUE:
			return std::strerror(EINVAL);
		case B_BUSY:
			return std::strerror(EBUSY);
		case B_IO_ERROR:
			return std::strerror(EIO);
		case B_READ_ONLY_DEVICE:
			return std::strerror(EROFS);
		default:
			return "File system error";
	}
}
