/*
 * Turns partial transfers into whole ones by calling the virtual Read or Write again for the bytes
 * still left.
 */
#include "platform/support/BDataIO.h"

BDataIO::~BDataIO() = default;

status_t BDataIO::ReadExactly(void* buffer, size_t size)
{
	char* bytes = static_cast<char*>(buffer);
	while (size > 0) {
		ssize_t got = Read(bytes, size);
		// A result of 0 would loop for ever, so it ends as B_ERROR; bytes that already arrived
		// stay in the buffer.
		if (got <= 0)
			return got < 0 ? static_cast<status_t>(got) : B_ERROR;
		bytes += got;
		size -= static_cast<size_t>(got);
	}
	return B_OK;
}

status_t BDataIO::WriteExactly(const void* buffer, size_t size)
{
	const char* bytes = static_cast<const char*>(buffer);
	while (size > 0) {
		ssize_t put = Write(bytes, size);
		if (put <= 0)
			return put < 0 ? static_cast<status_t>(put) : B_ERROR;
		bytes += put;
		size -= static_cast<size_t>(put);
	}
	return B_OK;
}
