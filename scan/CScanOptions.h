#pragma once
// What a run of the scan checks and changes: the checker page's five options,
// and how many threads walk.
#include <string>

struct CScanOptions {
	// The most threads a run may walk with.
	static constexpr int MOST_THREADS = 64;
	// The machine's cores, at most 16.
	static int MachineThreads();
	// The threads the checker page and the command line walk with unless told
	// otherwise: the setting "CHK:Threads", by default the machine's cores, at
	// most 16; a number that makes no sense is taken as no number.
	static int SettingThreads();
	// A thread count as written (after --threads, or to the setting): a whole
	// number from 1 to MOST_THREADS, else false.
	static bool ParseThreads(const std::string& text, int* threads);

	bool identify = false;        // give untyped files the type their content shows
	bool conversion = false;      // rewrite illegal types by the conversion rules
	bool signatures = true;       // check applications' signatures
	bool supported = true;        // check applications' supported types
	bool caseSensitive = false;   // "TEXT/Plain" is not "text/plain"
	int threads = 1;              // threads walking each folder given, side by side
	bool markExecutables = false; // tell of each file's finding whether it may be run
};
