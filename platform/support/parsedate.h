#pragma once
// Dates as directory listings show them: "Sep 11  2000" (month, day, year) and
// "Sep 11 10:30" (month, day, time of day; the year is the one that puts the
// date no later than a day after now). The month name is English, in any case;
// blanks around the parts do not matter.
#include <ctime>

// The local time of the date, or 0 when the text is not such a date. now is
// the reference time, -1 for the current time.
time_t parsedate(const char* text, time_t now);
