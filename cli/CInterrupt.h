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
};
