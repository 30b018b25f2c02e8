/*
 * Backs a seekable stream with a byte vector. ReadAt and WriteAt work at the given offset and
 * leave mPosition alone; the inherited Read and Write call them and then advance it through Seek.
 * Growth may move the bytes, so fetch Buffer() again after a write or resize.
 */
#include "platform/support/BMallocIO.h"

#include <cstring>

BMallocIO::BMallocIO() = default;
BMallocIO::~BMallocIO() = default;

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (position < 0)
		return B_BAD_VALUE;
	if (static_cast<size_t>(position) >= mData.size())
		return 0;
	size_t available = mData.size() - static_cast<size_t>(position);
	// With 10 bytes held, reading 5 at position 8 gives 2.
	size_t count = size < available ? size : available;
	memcpy(buffer, mData.data() + position, count);
	return static_cast<ssize_t>(count);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (position < 0)
		return B_BAD_VALUE;
	size_t end = static_cast<size_t>(position) + size;
	// A write beyond the end fills the gap with zero bytes.
	if (end > mData.size())
		mData.resize(end);
	if (size > 0)
		memcpy(mData.data() + position, buffer, size);
	return static_cast<ssize_t>(size);
}

off_t BMallocIO::Seek(off_t position, uint32 seekMode)
{
	off_t base = seekMode == SEEK_CUR ? mPosition
		: seekMode == SEEK_END ? static_cast<off_t>(mData.size()) : 0;
	if (base + position < 0)
		return B_BAD_VALUE;
	// The position may lie past the end; the data grows only when something is written there.
	mPosition = base + position;
	return mPosition;
}

off_t BMallocIO::Position() const
{
	return mPosition;
}

status_t BMallocIO::SetSize(off_t size)
{
	if (size < 0)
		return B_BAD_VALUE;
	mData.resize(static_cast<size_t>(size));
	return B_OK;
}

status_t BMallocIO::GetSize(off_t* size) const
{
	*size = static_cast<off_t>(mData.size());
	return B_OK;
}
