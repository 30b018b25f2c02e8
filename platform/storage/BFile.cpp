/*
 * Opens a file that is not a folder and passes reads, writes and seeks to its descriptor. The
 * constructors and SetTo overloads go through OpenFile, which sets mMode only once the file is
 * accepted. The transfer methods return the inherited status when no file is open, and otherwise
 * the byte count or the status made from errno.
 */
#include "platform/storage/BFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"

BFile::BFile() = default;

BFile::BFile(const char* path, uint32 openMode)
{
	SetTo(path, openMode);
}

BFile::BFile(const entry_ref* ref, uint32 openMode)
{
	SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode)
{
	SetTo(entry, openMode);
}

BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode)
{
	SetTo(dir, path, openMode);
}

BFile::~BFile() = default;

status_t BFile::OpenFile(const BNode* dir, const char* path, uint32 openMode)
{
	// Cleared first, so a failed open does not leave the access mode of the previous file.
	mMode = 0;
	// Non-blocking only while opening, so a FIFO cannot stall us.
	status_t status = OpenNode(dir, path, static_cast<int>(openMode) | O_NONBLOCK, 0666);
	if (status != B_OK)
		return status;
	// Opening a folder read-only succeeds on Linux, so the kind has to be checked on the open
	// descriptor.
	struct stat st;
	if (fstat(mFd, &st) != 0 || S_ISDIR(st.st_mode)) {
		Unset();
		return mStatus = B_IS_A_DIRECTORY;
	}
	// Takes back only the flag added for opening and keeps the others, so later reads and writes
	// wait for data as usual.
	fcntl(mFd, F_SETFL, fcntl(mFd, F_GETFL) & ~O_NONBLOCK);
	mMode = openMode;
	return B_OK;
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
	return OpenFile(nullptr, path, openMode);
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	return OpenFile(nullptr, ref != nullptr ? ref->Path() : nullptr, openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
	if (entry == nullptr || entry->InitCheck() != B_OK) {
		Unset();
		return mStatus = B_BAD_VALUE;
	}
	return OpenFile(nullptr, entry->Path(), openMode);
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode)
{
	if (dir == nullptr) {
		Unset();
		return mStatus = B_BAD_VALUE;
	}
	return OpenFile(dir, path, openMode);
}

void BFile::Unset()
{
	BNode::Unset();
	mMode = 0;
}

bool BFile::IsReadable() const
{
	// O_RDONLY is 0 and so cannot be tested as a bit: the access part is masked out and compared.
	// mMode is 0 after Unset too, which is why mStatus has to be checked as well.
	uint32 access = mMode & O_ACCMODE;
	return mStatus == B_OK && (access == O_RDONLY || access == O_RDWR);
}

bool BFile::IsWritable() const
{
	uint32 access = mMode & O_ACCMODE;
	return mStatus == B_OK && (access == O_WRONLY || access == O_RDWR);
}

ssize_t BFile::Read(void* buffer, size_t size)
{
	if (mStatus != B_OK)
		return mStatus;
	// Only a call interrupted by a signal is repeated. A short count is handed back as it is, and
	// 0 means the end of the file, so callers that need size bytes must loop.
	ssize_t got;
	do
		got = read(mFd, buffer, size);
	while (got < 0 && errno == EINTR);
	return got >= 0 ? got : status_from_errno(errno);
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
	if (mStatus != B_OK)
		return mStatus;
	ssize_t put;
	do
		put = write(mFd, buffer, size);
	while (put < 0 && errno == EINTR);
	return put >= 0 ? put : status_from_errno(errno);
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (mStatus != B_OK)
		return mStatus;
	ssize_t got;
	// pread takes its own offset and leaves the file position where it was, so it can be mixed
	// with Read; pwrite in WriteAt does the same.
	do
		got = pread(mFd, buffer, size, position);
	while (got < 0 && errno == EINTR);
	return got >= 0 ? got : status_from_errno(errno);
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (mStatus != B_OK)
		return mStatus;
	ssize_t put;
	do
		put = pwrite(mFd, buffer, size, position);
	while (put < 0 && errno == EINTR);
	return put >= 0 ? put : status_from_errno(errno);
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
	if (mStatus != B_OK)
		return mStatus;
	// seekMode goes to lseek unchanged, so its values must be those of SEEK_SET, SEEK_CUR and
	// SEEK_END.
	off_t at = lseek(mFd, position, static_cast<int>(seekMode));
	return at >= 0 ? at : status_from_errno(errno);
}

off_t BFile::Position() const
{
	if (mStatus != B_OK)
		return mStatus;
	off_t at = lseek(mFd, 0, SEEK_CUR);
	return at >= 0 ? at : status_from_errno(errno);
}

status_t BFile::SetSize(off_t size)
{
	if (mStatus != B_OK)
		return mStatus;
	// Growing the file fills the new part with zeros. The position does not move, even when it
	// ends up past the new end.
	return ftruncate(mFd, size) == 0 ? B_OK : status_from_errno(errno);
}

status_t BFile::GetSize(off_t* size) const
{
	// The base is named because a plain GetSize call would come back to this method without end.
	return BStatable::GetSize(size);
}
