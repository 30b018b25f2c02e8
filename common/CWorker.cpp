/*
 * Runs one function on a thread of its own: Start spawns it, Stop lowers the flag the body polls,
 * and Stop and the destructor both end in Join.
 */
#include "common/CWorker.h"

CWorker::~CWorker()
{
	Stop();
}

bool CWorker::Start(const char* name, std::function<int32()> body, int32 priority)
{
	if (Runs())
		return false;
	mBody = std::move(body);
	// Raised before the spawn, since an earlier Stop leaves it lowered.
	mGo.store(true);
	const thread_id thread = spawn_thread(Entry, name, priority, this);
	if (thread < 0)
		return false;
	mThread = thread;
	if (resume_thread(thread) != B_OK) {
		Stop();
		return false;
	}
	return true;
}

int32 CWorker::Stop()
{
	mGo.store(false);
	return Join();
}

int32 CWorker::Join()
{
	status_t result = 0;
	if (mThread >= 0 && wait_for_thread(mThread, &result) != B_OK)
		result = 0;
	mThread = -1;
	return result;
}

int32 CWorker::Entry(void* worker)
{
	return static_cast<CWorker*>(worker)->mBody();
}
