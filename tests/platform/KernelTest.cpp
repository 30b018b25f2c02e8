/*
 * Exercises the thread, semaphore and clock calls of the kernel layer against real threads. Each
 * test keeps a small struct on its stack and passes it as the thread's data pointer; the thread
 * writes what it saw there, and the test joins the thread before checking the final values. That
 * join also keeps the struct alive for as long as the thread uses it. Short sleeps only give
 * another thread time to run, so no expected result depends on exact timing.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/kernel/OS.h"

namespace {

// The test reads ran while the thread may exist, hence the atomics; result is set before the spawn
// and not changed afterwards, so it can be plain.
struct ThreadProbe {
	std::atomic<thread_id> seenId{0};
	std::atomic<bool> ran{false};
	int32 result = 0;
};

int32 RecordThread(void* data)
{
	ThreadProbe* probe = static_cast<ThreadProbe*>(data);
	probe->seenId = find_thread(nullptr);
	probe->ran = true;
	return probe->result;
}

}  // namespace

TEST(Threads, SpawnSuspendedResumeAndJoinWithExitValue)
{
	ThreadProbe probe;
	probe.result = 42;
	thread_id id = spawn_thread(RecordThread, "probe", B_NORMAL_PRIORITY, &probe);
	ASSERT_GT(id, 0);
	// Long enough for a thread that wrongly started at once to set ran.
	snooze(2000);
	EXPECT_FALSE(probe.ran) << "a spawned thread waits for resume_thread";
	EXPECT_EQ(find_thread("probe"), id);
	EXPECT_EQ(resume_thread(id), B_OK);
	status_t exitValue = 0;
	EXPECT_EQ(wait_for_thread(id, &exitValue), B_OK);
	EXPECT_EQ(exitValue, 42);
	EXPECT_EQ(probe.seenId, id);
	EXPECT_NE(find_thread(nullptr), id);
	EXPECT_EQ(wait_for_thread(id, &exitValue), B_BAD_THREAD_ID) << "joined once only";
	EXPECT_EQ(resume_thread(id), B_BAD_THREAD_ID);
	EXPECT_EQ(find_thread("probe"), B_NAME_NOT_FOUND);
}

// A low priority gives way to the others: a nice value the threads it starts
// share.
TEST(Threads, ALowPriorityThreadAndWhatItStartsAreNiced)
{
	struct Nices {
		int own = 0;
		int started = 0;
	} nices;
	auto body = [](void* data) -> int32 {
		Nices* seen = static_cast<Nices*>(data);
		seen->own = getpriority(PRIO_PROCESS, gettid());
		// Joined at once, so started is written before the body returns and the outer wait ends.
		std::thread([seen] { seen->started = getpriority(PRIO_PROCESS, gettid()); }).join();
		return 0;
	};
	thread_id id = spawn_thread(body, "low", B_LOW_PRIORITY, &nices);
	ASSERT_GT(id, 0);
	resume_thread(id);
	wait_for_thread(id, nullptr);
	const int normal = getpriority(PRIO_PROCESS, gettid());
	// With the test itself at nice 0, the expected value is just the gap between the two priority
	// constants.
	EXPECT_EQ(nices.own, normal + B_NORMAL_PRIORITY - B_LOW_PRIORITY);
	EXPECT_EQ(nices.started, nices.own);
}

TEST(Threads, WaitStartsASuspendedThreadAndBadInputFails)
{
	ThreadProbe probe;
	probe.result = -7;
	thread_id id = spawn_thread(RecordThread, "never resumed", B_NORMAL_PRIORITY, &probe);
	ASSERT_GT(id, 0);
	status_t exitValue = 0;
	// No resume_thread came before: a wait that did not start the thread would block forever.
	EXPECT_EQ(wait_for_thread(id, &exitValue), B_OK);
	EXPECT_EQ(exitValue, -7);
	EXPECT_LT(spawn_thread(nullptr, "no function", B_NORMAL_PRIORITY, nullptr), 0);
	EXPECT_EQ(wait_for_thread(123456789, &exitValue), B_BAD_THREAD_ID);
}

namespace {

struct SemUsers {
	sem_id sem;
	// Two threads add to this at once; lastStatus has one writer and is read after the join.
	std::atomic<int32> acquired{0};
	status_t lastStatus = B_OK;
};

int32 TakeTen(void* data)
{
	SemUsers* users = static_cast<SemUsers*>(data);
	for (int i = 0; i < 10; i++) {
		if (acquire_sem(users->sem) == B_OK)
			users->acquired++;
	}
	return 0;
}

int32 BlockUntilDeleted(void* data)
{
	SemUsers* users = static_cast<SemUsers*>(data);
	users->lastStatus = acquire_sem(users->sem);
	return 0;
}

}  // namespace

TEST(Semaphores, CountsAcrossThreads)
{
	SemUsers users;
	users.sem = create_sem(0, "count");
	ASSERT_GT(users.sem, 0);
	thread_id a = spawn_thread(TakeTen, "a", B_NORMAL_PRIORITY, &users);
	thread_id b = spawn_thread(TakeTen, "b", B_NORMAL_PRIORITY, &users);
	resume_thread(a);
	resume_thread(b);
	// Twenty releases match two threads taking ten each. They must come before the waits, since
	// the count starts at 0 and the takers would otherwise never finish.
	for (int i = 0; i < 20; i++)
		EXPECT_EQ(release_sem(users.sem), B_OK);
	wait_for_thread(a, nullptr);
	wait_for_thread(b, nullptr);
	EXPECT_EQ(users.acquired, 20);
	int32 count = -1;
	EXPECT_EQ(get_sem_count(users.sem, &count), B_OK);
	EXPECT_EQ(count, 0);
	EXPECT_EQ(delete_sem(users.sem), B_OK);
}

TEST(Semaphores, TimeoutsAndDeletion)
{
	sem_id sem = create_sem(1, "timeouts");
	ASSERT_GT(sem, 0);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_OK);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
	bigtime_t start = system_time();
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 3000), B_TIMED_OUT);
	EXPECT_GE(system_time() - start, 3000);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, system_time() + 1000), B_TIMED_OUT);
	// The count goes from 0 to 2 and the next line takes both in one call, leaving 0 so that the
	// waiter below has to block.
	EXPECT_EQ(release_sem_etc(sem, 2, 0), B_OK);
	EXPECT_EQ(acquire_sem_etc(sem, 2, B_RELATIVE_TIMEOUT, 0), B_OK);
	EXPECT_EQ(acquire_sem_etc(sem, 0, 0, 0), B_BAD_VALUE);

	// A waiter blocked in acquire_sem wakes with B_BAD_SEM_ID when the semaphore goes.
	SemUsers users;
	users.sem = sem;
	thread_id waiter = spawn_thread(BlockUntilDeleted, "waiter", B_NORMAL_PRIORITY, &users);
	resume_thread(waiter);
	// Lets the waiter reach acquire_sem first; if it came late, it would still get B_BAD_SEM_ID.
	snooze(2000);
	EXPECT_EQ(delete_sem(sem), B_OK);
	wait_for_thread(waiter, nullptr);
	EXPECT_EQ(users.lastStatus, B_BAD_SEM_ID);
	EXPECT_EQ(release_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(acquire_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(delete_sem(sem), B_BAD_SEM_ID);
	EXPECT_LT(create_sem(-1, "negative"), 0);
}

TEST(Time, SnoozeSleepsAtLeastAsLongAsAsked)
{
	bigtime_t start = system_time();
	EXPECT_EQ(snooze(1500), B_OK);
	EXPECT_GE(system_time() - start, 1500);
	EXPECT_EQ(snooze(0), B_OK);
}
