#pragma once
// What a run of the scan checks and changes: the checker page's six options,
// and how many threads walk.
#include <string>

#include "settings/CSetting.h"

struct CScanOptions {
	// The most threads a run may walk with.
	static constexpr int MOST_THREADS = CSetting::Of(PREFS_CHK_THREADS).mMost;
	// The machine's cores, at most 16.
	static int MachineThreads();
	// A thread count as written (after --threads, or to the setting): a whole
	// number from 1 to MOST_THREADS, else false.
	static bool ParseThreads(const std::string& text, int* threads);

	// Each as the settings table says of the page's box.
	bool identify = CSetting::Of(PREFS_TAB_IDENTIFY).mBool;
	bool conversion = CSetting::Of(PREFS_TAB_CONVERSION).mBool;
	bool signatures = CSetting::Of(PREFS_TAB_SIGNATURES).mBool;
	bool supported = CSetting::Of(PREFS_TAB_SUPPORTED).mBool;
	bool caseSensitive = CSetting::Of(PREFS_TAB_CASE).mBool;
	bool content = CSetting::Of(PREFS_TAB_CONTENT).mBool;
	// Threads walking each folder given, side by side; the page and the
	// command line give the setting "CHK:Threads".
	int threads = 1;
	bool markExecutables = false; // tell of each file's finding whether it may be run
	bool reportUntyped = CSetting::Of(PREFS_CHK_REPORT_UNTYPED).mBool;  // files without a type are findings
};
