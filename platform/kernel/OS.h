#pragma once
// Threads, semaphores and time of the kernel kit, on POSIX threads and the
// monotonic clock.
#include "platform/support/SupportDefs.h"

typedef int32 (*thread_func)(void* data);

enum {
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120
};

// Flags of acquire_sem_etc and release_sem_etc.
enum : uint32 {
	B_CAN_INTERRUPT = 0x01,
	B_DO_NOT_RESCHEDULE = 0x02,
	B_TIMEOUT = 0x08,
	B_RELATIVE_TIMEOUT = 0x08,
	B_ABSOLUTE_TIMEOUT = 0x10
};

inline constexpr bigtime_t B_INFINITE_TIMEOUT = 0x7fffffffffffffffLL;
inline constexpr int32 B_OS_NAME_LENGTH = 32;

// A new thread, suspended until resume_thread (or wait_for_thread) starts it.
// A negative result means the thread could not be made.
thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);
// B_NOT_ALLOWED when the thread runs already.
status_t resume_thread(thread_id thread);
// Starts the thread if it is still suspended, waits for its end and gives its
// exit value. B_BAD_THREAD_ID for an unknown or already joined thread.
status_t wait_for_thread(thread_id thread, status_t* exitValue);
// The id of the calling thread when name is NULL; otherwise the first live
// spawned thread of that name, or B_NAME_NOT_FOUND.
thread_id find_thread(const char* name);

sem_id create_sem(int32 count, const char* name);
status_t delete_sem(sem_id sem);
status_t acquire_sem(sem_id sem);
// With B_RELATIVE_TIMEOUT the timeout counts from now, with B_ABSOLUTE_TIMEOUT it
// is a system_time() value; B_TIMED_OUT when it passes, B_WOULD_BLOCK for a zero
// relative timeout that cannot be met at once, B_BAD_SEM_ID once deleted.
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
status_t get_sem_count(sem_id sem, int32* count);

// Sleeps for the given microseconds.
status_t snooze(bigtime_t microseconds);
status_t snooze_until(bigtime_t time, int timeBase);
// Microseconds on a monotonic clock.
bigtime_t system_time();

enum { B_SYSTEM_TIMEBASE = 0 };

// Hands the memory freed since to the system: after a large structure was
// freed (a list of a million rows emptied), so the next one to be built does
// not come on top of it.
void release_free_memory();
// Has the allocator take memory from the system at least this much at a time.
// Threads that gather much would each take it a few pages at a time, and every
// such step holds up the page faults of all threads of the process.
void grow_memory_in_steps(size_t bytes);
