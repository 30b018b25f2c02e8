#include "scan/CScanOptions.h"

#include "settings/CPrefs.h"

int CScanOptions::MachineThreads()
{
	return CSetting::MachineThreads();
}

int CScanOptions::SettingThreads()
{
	return GPrefsMain != nullptr ? GPrefsMain->Int32(PREFS_CHK_THREADS) : MachineThreads();
}

bool CScanOptions::ParseThreads(const std::string& text, int* threads)
{
	int32 value = 0;
	if (!CSetting::Of(PREFS_CHK_THREADS).ParseInt32(text, &value))
		return false;
	*threads = value;
	return true;
}
