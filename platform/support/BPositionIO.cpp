/*
 * Builds reading and writing in order out of ReadAt and WriteAt, keeping the position through
 * Seek.
 */
#include "platform/support/BPositionIO.h"

BPositionIO::~BPositionIO() = default;

ssize_t BPositionIO::Read(void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t got = ReadAt(position, buffer, size);
	// An error or the end of the stream leaves the position where it was.
	if (got > 0)
		Seek(position + got, SEEK_SET);
	return got;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t put = WriteAt(position, buffer, size);
	if (put > 0)
		Seek(position + put, SEEK_SET);
	return put;
}

status_t BPositionIO::SetSize(off_t /*size*/)
{
	// Streams that cannot change their size inherit this refusal.
	return B_ERROR;
}

// The end of the stream, found by seeking there and back.
status_t BPositionIO::GetSize(off_t* size) const
{
	BPositionIO* self = const_cast<BPositionIO*>(this);
	off_t here = Position();
	off_t end = self->Seek(0, SEEK_END);
	// The old position is restored before the result is checked, so a failed seek to the end takes
	// the same way back.
	self->Seek(here, SEEK_SET);
	if (end < 0)
		return static_cast<status_t>(end);
	*size = end;
	return B_OK;
}
