// Threads of the kernel kit on POSIX threads.
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/kernel/OS.h"

namespace {

// A roomy stack for any thread the program starts (the folder walk keeps its
// own stack of folders, so depth does not need it).
// Only the pages that are touched are ever backed by memory.
constexpr size_t THREAD_STACK_SIZE = 64 * 1024 * 1024;

struct ThreadRecord {
	thread_id id = 0;
	std::string name;
	thread_func func = nullptr;
	void* data = nullptr;
	int32 priority = B_NORMAL_PRIORITY;
	pthread_t handle{};
	std::mutex lock;
	std::condition_variable changed;
	bool resumed = false;
	bool done = false;
	bool joined = false;
	status_t exitValue = B_OK;
};

std::mutex GThreadsLock;
std::map<thread_id, std::shared_ptr<ThreadRecord>> GThreads;
std::atomic<thread_id> GNextThreadId{1};
// 0 means no id yet: spawned threads get theirs in ThreadEntry, others at their first
// find_thread(NULL).
thread_local thread_id GCurrentThreadId = 0;

std::shared_ptr<ThreadRecord> FindRecord(thread_id id)
{
	std::lock_guard<std::mutex> guard(GThreadsLock);
	auto found = GThreads.find(id);
	return found == GThreads.end() ? nullptr : found->second;
}

void* ThreadEntry(void* argument)
{
	ThreadRecord* record = static_cast<ThreadRecord*>(argument);
	GCurrentThreadId = record->id;
	// Below normal, a thread gives way to the others by a nice value that
	// much above its maker's, which the threads it starts inherit; above
	// normal needs rights a user lacks, so it stays as its maker is.
	if (record->priority < B_NORMAL_PRIORITY) {
		const int nice = getpriority(PRIO_PROCESS, gettid());
		setpriority(PRIO_PROCESS, gettid(),
			std::min(nice + B_NORMAL_PRIORITY - record->priority, 19));
	}
	{
		std::unique_lock<std::mutex> guard(record->lock);
		record->changed.wait(guard, [record] { return record->resumed; });
	}
	status_t result = record->func(record->data);
	{
		std::lock_guard<std::mutex> guard(record->lock);
		record->exitValue = result;
		record->done = true;
	}
	record->changed.notify_all();
	return nullptr;
}

}  // namespace

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data)
{
	if (func == nullptr)
		return B_BAD_VALUE;
	auto record = std::make_shared<ThreadRecord>();
	record->id = GNextThreadId.fetch_add(1);
	record->name = name != nullptr ? name : "";
	record->func = func;
	record->data = data;
	record->priority = priority;

	pthread_attr_t attributes;
	if (pthread_attr_init(&attributes) != 0)
		return B_NO_MEMORY;
	pthread_attr_setstacksize(&attributes, THREAD_STACK_SIZE);
	{
		// Registered before it runs, so find_thread and wait_for_thread see it at once.
		std::lock_guard<std::mutex> guard(GThreadsLock);
		GThreads[record->id] = record;
	}
	int error = pthread_create(&record->handle, &attributes, ThreadEntry, record.get());
	pthread_attr_destroy(&attributes);
	if (error != 0) {
		std::lock_guard<std::mutex> guard(GThreadsLock);
		GThreads.erase(record->id);
		return B_NO_MEMORY;
	}
	// The kernel keeps 15 characters of a thread name.
	pthread_setname_np(record->handle, record->name.substr(0, 15).c_str());
	return record->id;
}

status_t resume_thread(thread_id thread)
{
	std::shared_ptr<ThreadRecord> record = FindRecord(thread);
	if (record == nullptr)
		return B_BAD_THREAD_ID;
	{
		std::lock_guard<std::mutex> guard(record->lock);
		if (record->resumed)
			return B_NOT_ALLOWED;
		record->resumed = true;
	}
	record->changed.notify_all();
	return B_OK;
}

status_t wait_for_thread(thread_id thread, status_t* exitValue)
{
	std::shared_ptr<ThreadRecord> record = FindRecord(thread);
	// A thread waiting for itself would never return, since done is set only after its function
	// has ended.
	if (record == nullptr || thread == GCurrentThreadId)
		return B_BAD_THREAD_ID;
	// Its result does not matter: B_NOT_ALLOWED just says the thread was already started.
	resume_thread(thread);
	bool joinHere = false;
	{
		std::unique_lock<std::mutex> guard(record->lock);
		record->changed.wait(guard, [&record] { return record->done; });
		// Several threads may wait for the same one, but pthread_join may be called only once, so
		// the first to get here claims it. The others still receive the exit value.
		if (!record->joined) {
			record->joined = true;
			joinHere = true;
		}
		if (exitValue != nullptr)
			*exitValue = record->exitValue;
	}
	if (joinHere) {
		// Joined without the record's lock held, and before the erase: ThreadEntry touches the
		// record until its last notify, so it must have ended before the map lets go.
		pthread_join(record->handle, nullptr);
		std::lock_guard<std::mutex> guard(GThreadsLock);
		GThreads.erase(thread);
	}
	return B_OK;
}

thread_id find_thread(const char* name)
{
	if (name == nullptr) {
		// A thread not made by spawn_thread, such as the main one, draws an id from the same
		// counter but gets no record, so it cannot be resumed or waited for.
		if (GCurrentThreadId == 0)
			GCurrentThreadId = GNextThreadId.fetch_add(1);
		return GCurrentThreadId;
	}
	std::lock_guard<std::mutex> guard(GThreadsLock);
	// The map is ordered by id, so of several live threads with one name the earliest id wins.
	// Locks nest here as map, then record; taking them the other way round elsewhere could
	// deadlock.
	for (const auto& [id, record] : GThreads) {
		std::lock_guard<std::mutex> recordGuard(record->lock);
		if (!record->done && record->name == name)
			return id;
	}
	return B_NAME_NOT_FOUND;
}
