/*
 * Takes thread counts and their parsing from CSetting.
 */
#include "scan/CScanOptions.h"

int CScanOptions::MachineThreads()
{
	return CSetting::MachineThreads();
}

bool CScanOptions::ParseThreads(const std::string& text, int* threads)
{
	int32 value = 0;
	// Leaves *threads untouched when the text is refused.
	if (!CSetting::Of(PREFS_CHK_THREADS).ParseInt32(text, &value))
		return false;
	*threads = value;
	return true;
}
