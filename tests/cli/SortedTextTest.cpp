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
#include <thread>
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
		size_t adders;  // threads that add
	} cases[] = {
		{"/mnt/v/", 120000, 12, 5},
		{"/mnt/volume/a long way/down/to/the/files/", 70000, 12, 3},
		{"/", 3, 12, 2},
		// Each type's paths all alike: the ranges of the threads begin
		// where a type begins.
		{"/mnt/v/same", 100000, 0, 4},
		{"/mnt/v/", 50000, 12, 1},
		// Many threads that find little, as when many folders are named.
		{"/mnt/v/", 3000, 12, 400},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.shared);
		std::mt19937 random(7);
		// The findings each thread adds, in the order it meets them.
		std::vector<std::vector<std::pair<const char*, std::string>>> found(c.adders);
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
			// The first path a thread adds need not be one that all share.
			if (i == c.count / 2)
				paths.push_back(std::string(c.shared).substr(0, 1));
			for (const std::string& added : paths) {
				found[random() % c.adders].emplace_back(type, added);
				groups[type].push_back(added);
			}
		}
		CSortedText sorted;
		std::vector<std::thread> adders;
		for (const auto& own : found) {
			adders.emplace_back([&sorted, &own] {
				for (const auto& [type, path] : own)
					sorted.Add(type, path.c_str());
			});
		}
		for (std::thread& adder : adders)
			adder.join();
		EXPECT_EQ(sorted.TypeCount(), groups.size());
		EXPECT_EQ(Written(&sorted), PlainText(groups));
	}
	CSortedText none;
	EXPECT_EQ(Written(&none), "");
}

// A text made after another on the same thread, even at the same place,
// holds its own findings alone.
TEST(SortedText, ATextAfterAnotherHoldsItsOwn)
{
	for (const char* path : {"/a/one", "/b/two"}) {
		auto sorted = std::make_unique<CSortedText>();
		sorted->Add("x/y", path);
		EXPECT_EQ(Written(sorted.get()), std::string("x/y\n") + path + "\n");
	}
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
