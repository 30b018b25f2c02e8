// Counting semaphores of the kernel kit.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "platform/kernel/OS.h"

namespace {

// lock guards count and deleted; changed tells waiters that one of them has moved. Shared pointers
// hold it, so a thread still waiting in acquire_sem_etc keeps it alive after delete_sem has taken
// it out of the map.
struct Semaphore {
	std::mutex lock;
	std::condition_variable changed;
	int32 count = 0;
	bool deleted = false;
};

std::mutex GSemsLock;
std::map<sem_id, std::shared_ptr<Semaphore>> GSems;
std::atomic<sem_id> GNextSemId{1};

// Lets go of the map's lock before the caller takes the semaphore's own; the two are not held
// together.
std::shared_ptr<Semaphore> FindSem(sem_id id)
{
	std::lock_guard<std::mutex> guard(GSemsLock);
	auto found = GSems.find(id);
	return found == GSems.end() ? nullptr : found->second;
}

// system_time() runs on the steady clock, so an absolute timeout maps onto it.
std::chrono::steady_clock::time_point SteadyTime(bigtime_t microseconds)
{
	return std::chrono::steady_clock::time_point(std::chrono::microseconds(microseconds));
}

}  // namespace

sem_id create_sem(int32 count, const char* /*name*/)
{
	if (count < 0)
		return B_BAD_VALUE;
	auto sem = std::make_shared<Semaphore>();
	sem->count = count;
	sem_id id = GNextSemId.fetch_add(1);
	std::lock_guard<std::mutex> guard(GSemsLock);
	GSems[id] = sem;
	return id;
}

status_t delete_sem(sem_id id)
{
	std::shared_ptr<Semaphore> sem;
	{
		std::lock_guard<std::mutex> guard(GSemsLock);
		auto found = GSems.find(id);
		if (found == GSems.end())
			return B_BAD_SEM_ID;
		sem = found->second;
		// Out of the map first, so no new caller finds it; then the flag and the wake-up send
		// those already waiting home with B_BAD_SEM_ID.
		GSems.erase(found);
	}
	{
		std::lock_guard<std::mutex> guard(sem->lock);
		sem->deleted = true;
	}
	sem->changed.notify_all();
	return B_OK;
}

status_t acquire_sem(sem_id id)
{
	return acquire_sem_etc(id, 1, 0, 0);
}

status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout)
{
	if (count < 1)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> sem = FindSem(id);
	if (sem == nullptr)
		return B_BAD_SEM_ID;
	std::unique_lock<std::mutex> guard(sem->lock);
	// Deletion counts as ready too, or waiters would sleep on after it; the check behind the waits
	// tells the two cases apart.
	auto ready = [&sem, count] { return sem->deleted || sem->count >= count; };
	if (flags & B_RELATIVE_TIMEOUT) {
		if (timeout <= 0 && !ready())
			return B_WOULD_BLOCK;
		// Subtracting keeps now plus timeout within bigtime_t. A timeout too long for that, such
		// as B_INFINITE_TIMEOUT, falls through to the wait without limit.
		if (timeout < B_INFINITE_TIMEOUT - system_time()
			&& !sem->changed.wait_until(guard, SteadyTime(system_time() + timeout), ready))
			return B_TIMED_OUT;
	} else if (flags & B_ABSOLUTE_TIMEOUT) {
		if (!sem->changed.wait_until(guard, SteadyTime(timeout), ready))
			return B_TIMED_OUT;
	}
	// After a successful timed wait the condition already holds, and this returns at once.
	sem->changed.wait(guard, ready);
	if (sem->deleted)
		return B_BAD_SEM_ID;
	// All or nothing: with 2 left, a request for 3 waits and takes none.
	sem->count -= count;
	return B_OK;
}

status_t release_sem(sem_id id)
{
	return release_sem_etc(id, 1, 0);
}

status_t release_sem_etc(sem_id id, int32 count, uint32 /*flags*/)
{
	if (count < 1)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> sem = FindSem(id);
	if (sem == nullptr)
		return B_BAD_SEM_ID;
	{
		std::lock_guard<std::mutex> guard(sem->lock);
		if (sem->deleted)
			return B_BAD_SEM_ID;
		sem->count += count;
	}
	// Wakes all, as waiters may want different counts and a single wake-up could reach one that
	// still cannot go on.
	sem->changed.notify_all();
	return B_OK;
}

status_t get_sem_count(sem_id id, int32* count)
{
	std::shared_ptr<Semaphore> sem = FindSem(id);
	if (sem == nullptr || count == nullptr)
		return sem == nullptr ? B_BAD_SEM_ID : B_BAD_VALUE;
	std::lock_guard<std::mutex> guard(sem->lock);
	*count = sem->count;
	return B_OK;
}
