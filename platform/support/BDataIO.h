#pragma once
// A stream of bytes that can be read and written in order.
#include <sys/types.h>

#include "platform/support/SupportDefs.h"

class BDataIO {
public:
	BDataIO() = default;
	virtual ~BDataIO();

	// Bytes moved, 0 at the end, or a negative status.
	virtual ssize_t Read(void* buffer, size_t size) = 0;
	virtual ssize_t Write(const void* buffer, size_t size) = 0;

	// Loops over Read or Write until every byte has moved; B_ERROR (or the
	// stream's status) when the stream ends or fails before that.
	status_t ReadExactly(void* buffer, size_t size);
	status_t WriteExactly(const void* buffer, size_t size);

	BDataIO(const BDataIO&) = delete;
	BDataIO& operator=(const BDataIO&) = delete;
};
