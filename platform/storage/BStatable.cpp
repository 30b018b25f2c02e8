/*
 * Answers questions about a node from a new GetStat call each time, which the derived class
 * supplies. When that call fails, the type tests say false and the getters leave the caller's
 * variable untouched.
 */
#include "platform/storage/BStatable.h"

BStatable::~BStatable() = default;

bool BStatable::IsFile() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}

bool BStatable::IsDirectory() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}

bool BStatable::IsSymLink() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISLNK(st.st_mode);
}

status_t BStatable::GetSize(off_t* size) const
{
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK)
		*size = st.st_size;
	return status;
}

status_t BStatable::GetModificationTime(time_t* mtime) const
{
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK)
		*mtime = st.st_mtime;
	return status;
}

status_t BStatable::GetPermissions(mode_t* permissions) const
{
	struct stat st;
	status_t status = GetStat(&st);
	// A mode of 0100644 masked with 07777 leaves 0644, without the file type bits.
	if (status == B_OK)
		*permissions = st.st_mode & 07777;
	return status;
}
