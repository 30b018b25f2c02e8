/*
 * Settles how many threads a scan walks with, taken from the machine, the stored setting or typed
 * text.
 */
#include "scan/CScanOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "common/Constants.h"
#include "settings/CPrefs.h"

namespace {

// Threads that walk by default: one a core, no more than this.
const int DEFAULT_MOST_THREADS = 16;

}  // namespace

int CScanOptions::MachineThreads()
{
	// hardware_concurrency() gives 0 when the count is unknown, which becomes 1; 32 cores become
	// 16.
	return std::clamp(int(std::thread::hardware_concurrency()), 1, DEFAULT_MOST_THREADS);
}

int CScanOptions::SettingThreads()
{
	const int cores = MachineThreads();
	const int threads = GPrefsMain != nullptr ? GPrefsMain->Get(PREFS_CHK_THREADS, int32(cores))
		: cores;
	// A stored 0 or 65 gives the cores, not the nearest limit.
	return threads >= 1 && threads <= MOST_THREADS ? threads : cores;
}

bool CScanOptions::ParseThreads(const std::string& text, int* threads)
{
	char* end = nullptr;
	// strtol reports overflow through errno but never clears it.
	errno = 0;
	const long value = std::strtol(text.c_str(), &end, 10);
	if (text.empty() || *end != '\0' || errno != 0 || value < 1 || value > MOST_THREADS)
		return false;
	*threads = int(value);
	return true;
}
