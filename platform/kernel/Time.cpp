// Sleeping and the monotonic clock of the kernel kit.
#include <cerrno>
#include <ctime>

#include "platform/kernel/OS.h"

bigtime_t system_time()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return static_cast<bigtime_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
	return snooze_until(system_time() + microseconds, B_SYSTEM_TIMEBASE);
}

status_t snooze_until(bigtime_t time, int /*timeBase*/)
{
	timespec until;
	until.tv_sec = time / 1000000;
	until.tv_nsec = (time % 1000000) * 1000;
	// A signal does not cut the sleep short.
	while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
	}
	return B_OK;
}
