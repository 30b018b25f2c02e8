/*
 * Keeps the stop state in atomics that the handler Lower writes and the accessors read; Stop runs
 * that same handler by hand, with 0 for the signal.
 */
#include "cli/CInterrupt.h"

#include <csignal>

namespace {

std::atomic<bool> GGo{true};
std::atomic<int> GCaught{0};
std::atomic<void (*)()> GWake{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets the flag");
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler sets the signal");
static_assert(std::atomic<void (*)()>::is_always_lock_free, "the signal handler reads the call");

void Lower(int signal)
{
	// The number is stored before the flag falls, so whoever sees the flag down finds Caught
	// already set.
	GCaught.store(signal);
	GGo.store(false);
	if (void (*wake)() = GWake.load())
		wake();
}

}

void CInterrupt::Catch()
{
	struct sigaction action = {};
	action.sa_handler = Lower;
	// The reset is per signal: a SIGTERM after a SIGINT still runs Lower once.
	action.sa_flags = SA_RESETHAND;
	sigemptyset(&action.sa_mask);
	sigaction(SIGINT, &action, nullptr);
	sigaction(SIGTERM, &action, nullptr);
}

const std::atomic<bool>* CInterrupt::Go()
{
	return &GGo;
}

void CInterrupt::Stop()
{
	Lower(0);
}

int CInterrupt::Caught()
{
	return GCaught.load();
}

void CInterrupt::OnStop(void (*wake)())
{
	GWake.store(wake);
}
