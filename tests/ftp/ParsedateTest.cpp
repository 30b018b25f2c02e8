// The two date forms of directory listings, and their text in "mimetypes".
#include <gtest/gtest.h>

#include "platform/support/parsedate.h"
#include "registered/CRegistryUpdate.h"
#include "tests/common/UtcTime.h"

namespace {

// Every test of this program runs in UTC, so a listing's dates and the dates
// written from them match whatever zone the machine is in.
const bool IN_UTC = [] {
	RunInUtc();
	return true;
}();

}

TEST(Parsedate, ListingDatesAndTheirYears)
{
	ASSERT_TRUE(IN_UTC);
	const time_t now = UtcTime(2026, 12, 21, 12, 0);
	struct Case {
		const char* text;
		time_t expected;
	};
	const Case cases[] = {
		{"Sep 11  2000", UtcTime(2000, 9, 11)},
		{"sep 11  2000", UtcTime(2000, 9, 11)},
		{"Sep  1  2000", UtcTime(2000, 9, 1)},
		{"Sep 01  2000", UtcTime(2000, 9, 1)},
		{"  Feb 29  2000 ", UtcTime(2000, 2, 29)},
		{"Sep 11 10:30", UtcTime(2026, 9, 11, 10, 30)},
		{"Dec 22 10:30", UtcTime(2026, 12, 22, 10, 30)},
		{"Dec 23 10:30", UtcTime(2025, 12, 23, 10, 30)},
		{"Jan 01 00:00", UtcTime(2026, 1, 1)},
		{"Feb 29 08:15", UtcTime(2024, 2, 29, 8, 15)},
		{"Feb 29  2001", 0},
		{"Sep 31  2000", 0},
		{"Sep 00  2000", 0},
		{"Sep 11 24:00", 0},
		{"Sep 11 10:60", 0},
		{"Sep 11 10:3", 0},
		{"Sep 11  200", 0},
		{"Sep 11  2000x", 0},
		{"Sept 11 2000", 0},
		{"Xyz 11  2000", 0},
		{"11 Sep  2000", 0},
		{"\?\?\?\?\?\?\?\?\?\?\?\?", 0},
		{"", 0},
	};
	for (const Case& test : cases)
		EXPECT_EQ(parsedate(test.text, now), test.expected) << '"' << test.text << '"';
	EXPECT_EQ(parsedate(nullptr, now), 0);
}

TEST(Parsedate, GetFtpDateGivesTheDatePartOfALine)
{
	// A date of the last days shows its time of day instead of its year.
	const time_t recent = time(nullptr) - 10 * 24 * 60 * 60;
	const std::string listed = UtcText(recent, "%b %d %H:%M");
	const std::string expected = UtcText(recent, "|%Y-%m-%d");
	struct Case {
		const char* field;
		const char* part;
	};
	const Case cases[] = {
		{"Sep 11  2000", "|2000-09-11"},
		{"Jan  5  1998", "|1998-01-05"},
		{listed.c_str(), expected.c_str()},
		{"garbage here", "|\?\?\?\?-\?\?-\?\?"},
		{"", "|\?\?\?\?-\?\?-\?\?"},
	};
	for (const Case& test : cases) {
		BString field(test.field);
		CRegistryUpdate::GetFtpDate(&field);
		EXPECT_STREQ(field.String(), test.part) << test.field;
	}
}
