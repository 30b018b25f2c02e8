// Listing dates: parsedate and the update's date field on any text. A date
// comes out as "|????-??-??" or as "|" and a year, "-", two-digit month and
// day that name a real day.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/support/parsedate.h"
#include "registered/CRegistryUpdate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string input(reinterpret_cast<const char*>(data), size);
	const std::string text = input.substr(0, input.find('\0'));
	parsedate(text.c_str(), -1);
	parsedate(text.c_str(), 0);
	BString field(text.c_str());
	CRegistryUpdate::GetFtpDate(&field);
	const std::string date = field.String();
	if (date == "|\?\?\?\?-\?\?-\?\?")
		return 0;
	int year = 0;
	int month = 0;
	int day = 0;
	char end = 0;
	if (sscanf(date.c_str(), "|%d-%2d-%2d%c", &year, &month, &day, &end) != 3 || month < 1
		|| month > 12 || day < 1 || day > 31 || date.size() < 7
		|| date.substr(date.size() - 6, 1) != "-" || date.substr(date.size() - 3, 1) != "-")
		abort();
	return 0;
}
