/*
 * Turns SIGINT and SIGTERM into one process-wide flag that starts true, drops to false in the
 * handler and is never raised again.
 */
#include "cli/CInterrupt.h"

#include <csignal>

namespace {

std::atomic<bool> GGo{true};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets the flag");

void Lower(int)
{
	GGo.store(false);
}

}

void CInterrupt::Catch()
{
	struct sigaction action = {};
	action.sa_handler = Lower;
	// Puts the default action back after the first delivery, for each signal on its own: a SIGTERM
	// after a first SIGINT is still caught.
	action.sa_flags = SA_RESETHAND;
	sigemptyset(&action.sa_mask);
	sigaction(SIGINT, &action, nullptr);
	sigaction(SIGTERM, &action, nullptr);
}

const std::atomic<bool>* CInterrupt::Go()
{
	return &GGo;
}
