/*
 * Reads a listing date from left to right with one cursor that the Read helpers move past what
 * they accept. After month and day comes a number that is an hour when a colon follows and a year
 * otherwise. A year goes straight to LocalTime, while a time of day goes through RecentTime, which
 * tries years until one fits.
 */
#include "platform/support/parsedate.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

const char* const MONTHS[12] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug",
	"sep", "oct", "nov", "dec"};
const time_t DAY = 24 * 60 * 60;

const char* SkipBlanks(const char* text)
{
	while (*text == ' ' || *text == '\t')
		text++;
	return text;
}

// Reads 1 to maxDigits decimal digits; -1 when there are none.
int ReadNumber(const char*& text, int maxDigits)
{
	// The digit limit also keeps the value small: four digits give at most 9999, so the int cannot
	// overflow.
	int value = 0;
	int digits = 0;
	while (digits < maxDigits && isdigit(static_cast<unsigned char>(*text))) {
		value = value * 10 + (*text++ - '0');
		digits++;
	}
	return digits > 0 ? value : -1;
}

int ReadMonth(const char*& text)
{
	for (int month = 0; month < 12; month++) {
		// The letter test refuses longer words such as "Sept". Reading text[3] is in bounds
		// because three characters have already matched.
		if (strncasecmp(text, MONTHS[month], 3) == 0
			&& !isalpha(static_cast<unsigned char>(text[3]))) {
			text += 3;
			return month;
		}
	}
	return -1;
}

bool IsLeap(int year)
{
	return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int month, int year)
{
	static const int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
	return month == 1 && IsLeap(year) ? 29 : DAYS[month];
}

// The local time of that day and time; 0 when the day does not exist.
time_t LocalTime(int year, int month, int day, int hour, int minute)
{
	// Checked here because mktime would turn Feb 30 into a day in March instead of failing.
	if (day < 1 || day > DaysIn(month, year))
		return 0;
	tm parts = {};
	parts.tm_year = year - 1900;
	parts.tm_mon = month;
	parts.tm_mday = day;
	parts.tm_hour = hour;
	parts.tm_min = minute;
	// A negative value lets mktime work out whether daylight saving time applies on that date.
	parts.tm_isdst = -1;
	const time_t result = mktime(&parts);
	return result == static_cast<time_t>(-1) ? 0 : result;
}

// A date without a year lies within the year before now and a day after it.
time_t RecentTime(int month, int day, int hour, int minute, time_t now)
{
	tm today = {};
	localtime_r(&now, &today);
	// Feb 29 may lie up to eight years back.
	for (int year = today.tm_year + 1900 + 1; year > today.tm_year + 1900 - 8; year--) {
		const time_t result = LocalTime(year, month, day, hour, minute);
		if (result != 0 && result <= now + DAY)
			return result;
	}
	return 0;
}

}

time_t parsedate(const char* text, time_t now)
{
	if (text == nullptr)
		return 0;
	if (now == -1)
		now = time(nullptr);
	const char* at = SkipBlanks(text);
	const int month = ReadMonth(at);
	if (month < 0 || (*at != ' ' && *at != '\t'))
		return 0;
	at = SkipBlanks(at);
	const int day = ReadNumber(at, 2);
	if (day < 0 || (*at != ' ' && *at != '\t'))
		return 0;
	at = SkipBlanks(at);
	const int first = ReadNumber(at, 4);
	if (first < 0)
		return 0;
	time_t result = 0;
	if (*at == ':') {
		at++;
		const char* minutes = at;
		const int minute = ReadNumber(at, 2);
		// Minutes need exactly two digits, so "10:5" is refused.
		if (first > 23 || minute < 0 || minute > 59 || at - minutes != 2)
			return 0;
		result = RecentTime(month, day, first, minute, now);
	} else if (first >= 1970) {
		result = LocalTime(first, month, day, 0, 0);
	}
	if (*SkipBlanks(at) != '\0' || isdigit(static_cast<unsigned char>(*at)))
		return 0;
	return result;
}
