#pragma once
// Ctrl+C (and SIGTERM) for a command: the first one lowers a go flag that the
// scan and the update poll, so the command stops at its next step and still
// reports what it has; a second one ends the process at once.
#include <atomic>

class CInterrupt {
public:
	static void Catch();
	// Up until the first signal.
	static const std::atomic<bool>* Go();
	static bool Stopped() { return !Go()->load(); }
	// The signal that stopped the command (SIGINT or SIGTERM), 0 before one.
	static int Caught();
	// Lowers the flag as a signal would, for a command that cannot go on
	// (Caught stays 0).
	static void Stop();
	// Called in the signal handler after the flag is lowered, for a command
	// that sleeps rather than polls; it must be safe in a signal handler.
	static void OnStop(void (*wake)());
};
