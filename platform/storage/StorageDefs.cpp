/*
 * Folds the many errno values into a smaller set of statuses, so callers test one status where
 * several errors mean the same; a value without a case becomes B_FILE_ERROR.
 */
#include "platform/storage/StorageDefs.h"

#include <cerrno>

status_t status_from_errno(int error)
{
	switch (error) {
		case 0:
			return B_OK;
		case ENOENT:
		// Linux reports a missing attribute this way, so it reads like a missing file.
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
		case ENOTSUP:
			return B_UNSUPPORTED;
		case EINVAL:
		case ELOOP:
			return B_BAD_VALUE;
		case EBUSY:
			return B_BUSY;
		default:
			return B_FILE_ERROR;
	}
}
