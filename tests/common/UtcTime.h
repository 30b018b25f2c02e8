#pragma once
// Dates in UTC for the tests of listings: a server lists its UTC dates, so a
// test that runs in UTC expects the same text whatever zone the machine is in.
#include <cstdlib>
#include <ctime>
#include <string>

// Call before any thread of the test runs: the zone is read process-wide.
inline void RunInUtc()
{
	setenv("TZ", "UTC", 1);
	tzset();
}

inline time_t UtcTime(int year, int month, int day, int hour = 0, int minute = 0)
{
	tm parts = {};
	parts.tm_year = year - 1900;
	parts.tm_mon = month - 1;
	parts.tm_mday = day;
	parts.tm_hour = hour;
	parts.tm_min = minute;
	return timegm(&parts);
}

// The time in UTC as strftime writes it in the given format.
inline std::string UtcText(time_t when, const char* format)
{
	tm parts = {};
	gmtime_r(&when, &parts);
	char text[64];
	strftime(text, sizeof(text), format, &parts);
	return text;
}
