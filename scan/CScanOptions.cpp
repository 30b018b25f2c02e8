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

bool CScanOptions::SettingReportUntyped()
{
	const bool standard = CSetting::Of(PREFS_CHK_REPORT_UNTYPED).mBool;
	return GPrefsMain != nullptr ? GPrefsMain->Get(PREFS_CHK_REPORT_UNTYPED, standard) : standard;
}

bool CScanOptions::ParseThreads(const std::string& text, int* threads)
{
	int32 value = 0;
	if (!CSetting::Of(PREFS_CHK_THREADS).ParseInt32(text, &value))
		return false;
	*threads = value;
	return true;
}
