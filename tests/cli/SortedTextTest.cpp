// The command's text laid out by several threads at once is the text the
// plain way gives: every path sorted under its type, the types sorted, a line
// of dashes between them. Enough findings that the work is shared out, with
// the paths that test a sort of bytes: names that are the start of others,
// names shorter than the part all paths share, bytes above 127, the
// separators around '/', and the same path twice.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/CSortedText.h"
#include "scan/CFindingsText.h"
#include "common/Constants.h"

namespace {

std::string PlainText(std::map<std::string, std::vector<std::string>> groups)
{
	std::string text;
	for (auto& group : groups) {
		if (!text.empty())
			text += LINE;
		text += group.first + "\n";
		std::sort(group.second.begin(), group.second.end());
		for (const std::string& path : group.second)
			text += path + "\n";
	}
	return text;
}

std::string Written(CSortedText* sorted)
{
	char* buffer = nullptr;
	size_t size = 0;
	FILE* out = open_memstream(&buffer, &size);
	sorted->Write(out);
	std::fclose(out);
	std::string text(buffer, size);
	std::free(buffer);
	return text;
}

}  // namespace

TEST(SortedText, SharedOutAmongThreadsItIsThePlainSortedText)
{
	const char* const types[] = {"foo/bar", "<file type missing>", "Text/Plain", "bad signature",
		"a/b"};
	const std::string pieces[] = {"a", "ab", "/", "-", ".", "\xE9", " ", "sub", "0", "9", "Z",
		"document-", "folder/"};
	struct Case {
		const char* shared;
		long count;
		size_t most;  // pieces after the shared part
	} cases[] = {
		{"/mnt/v/", 120000, 12},
		{"/mnt/volume/a long way/down/to/the/files/", 70000, 12},
		{"/", 3, 12},
		// Each type's paths all alike: the ranges of the threads begin
		// where a type begins.
		{"/mnt/v/same", 100000, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.shared);
		std::mt19937 random(7);
		CSortedText sorted;
		// In chunks of any size, as the walking threads hand them over.
		auto chunk = std::make_unique<CSortedText::CChunk>();
		std::map<std::string, std::vector<std::string>> groups;
		for (long i = 0; i < c.count; i++) {
			std::string path = c.shared;
			for (size_t n = c.most > 0 ? random() % c.most : 0; n > 0; n--)
				path += pieces[random() % std::size(pieces)];
			const char* type = types[random() % std::size(types)];
			std::vector<std::string> paths = {path};
			if (random() % 100 == 0)
				paths.push_back(path);
			if (random() % 10 == 0)
				paths.push_back(path + pieces[random() % std::size(pieces)]);
			for (const std::string& added : paths) {
				chunk->Add(type, added.c_str());
				groups[type].push_back(added);
			}
			if (random() % 500 == 0) {
				// Sorted by the walking thread that hands it over, or left to the end.
				if (random() % 2 == 0)
					chunk->Sort();
				sorted.Take(std::move(chunk));
				chunk = std::make_unique<CSortedText::CChunk>();
			}
			if (random() % 1000 == 0)
				sorted.Take(std::make_unique<CSortedText::CChunk>());
		}
		sorted.Take(std::move(chunk));
		EXPECT_EQ(sorted.TypeCount(), groups.size());
		EXPECT_EQ(Written(&sorted), PlainText(groups));
	}
	CSortedText none;
	none.Take(std::make_unique<CSortedText::CChunk>());
	EXPECT_EQ(Written(&none), "");
}

// The one writer of the text: a line of dashes before every group that does
// not open the text, none in a copy of selected rows, and a piece that
// continues a text gives the same bytes as the whole written at once.
TEST(FindingsText, GroupsRowsAndPiecesMakeOneText)
{
	const std::string dashes = LINE;
	std::string whole;
	CFindingsText all(&whole);
	all.Group("a/x");
	all.Row("/p");
	all.Group("b/y");
	all.Row("/q");
	EXPECT_EQ(whole, "a/x\n/p\n" + dashes + "b/y\n/q\n");

	std::string first, second;
	CFindingsText opening(&first);
	opening.Group("a/x");
	opening.Row("/p");
	CFindingsText rest(&second, CFindingsText::CONTINUES_TEXT);
	rest.Group("b/y");
	rest.Row("/q");
	EXPECT_EQ(first + second, whole);

	std::string selected;
	CFindingsText lines(&selected, CFindingsText::OPENS_TEXT, CFindingsText::UNSEPARATED);
	lines.Row("/p");
	lines.Group("b/y");
	EXPECT_EQ(selected, "/p\nb/y\n");
}
