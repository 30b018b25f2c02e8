/*
 * Defines fixed-width integer names, the shared status codes and two sequentially consistent
 * atomic helpers built on compiler intrinsics. Success is 0 and each error is negative, so a
 * function such as a stream's Read can return a byte count or a status in one signed value.
 */
#pragma once
// Basic types, status codes and atomic counters of the platform.
#include <cstddef>
#include <cstdint>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef int64 bigtime_t;   // microseconds
typedef uint32 type_code;
typedef int32 thread_id;
typedef int32 sem_id;

enum : status_t {
	B_OK = 0,
	B_NO_ERROR = 0,
	B_ERROR = -1,
	// The smallest 32-bit value, written as a subtraction because 2147483648 does not fit an int.
	// Later codes count up from it: B_ENTRY_NOT_FOUND is -2147483547.
	B_NO_MEMORY = -2147483647 - 1,
	B_IO_ERROR = B_NO_MEMORY + 1,
	B_BAD_VALUE = B_NO_MEMORY + 5,
	B_NO_INIT = B_NO_MEMORY + 6,
	B_BAD_INDEX = B_NO_MEMORY + 7,
	B_BAD_TYPE = B_NO_MEMORY + 8,
	B_NAME_NOT_FOUND = B_NO_MEMORY + 9,
	B_TIMED_OUT = B_NO_MEMORY + 10,
	B_INTERRUPTED = B_NO_MEMORY + 11,
	B_WOULD_BLOCK = B_NO_MEMORY + 12,
	B_BAD_DATA = B_NO_MEMORY + 13,
	B_MISMATCHED_VALUES = B_NO_MEMORY + 14,
	B_BUSY = B_NO_MEMORY + 15,
	B_NOT_ALLOWED = B_NO_MEMORY + 16,
	B_BAD_SEM_ID = B_NO_MEMORY + 17,
	B_BAD_THREAD_ID = B_NO_MEMORY + 18,
	B_FILE_ERROR = B_NO_MEMORY + 100,
	B_ENTRY_NOT_FOUND = B_NO_MEMORY + 101,
	B_FILE_EXISTS = B_NO_MEMORY + 102,
	B_NOT_A_DIRECTORY = B_NO_MEMORY + 103,
	B_IS_A_DIRECTORY = B_NO_MEMORY + 104,
	B_PERMISSION_DENIED = B_NO_MEMORY + 105,
	B_BUFFER_OVERFLOW = B_NO_MEMORY + 106,
	B_DEVICE_FULL = B_NO_MEMORY + 107,
	B_READ_ONLY_DEVICE = B_NO_MEMORY + 108,
	B_LAUNCH_FAILED = B_NO_MEMORY + 200,
	B_UNSUPPORTED = B_NO_MEMORY + 300
};

// Adds value to *target atomically and returns the previous value.
inline int32 atomic_add(int32* target, int32 value)
{
	// With a value of -1, the caller that takes the last count therefore gets 1, not 0.
	return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}

// Reads *target atomically.
inline int32 atomic_get(int32* target)
{
	return __atomic_load_n(target, __ATOMIC_SEQ_CST);
}
