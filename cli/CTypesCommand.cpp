/*
 * Prints the registered type list as text or as JSON lines. Run loads the list, Rows flattens it
 * into one vector of names and dates, and both formats are written from that vector. In text form
 * the rows go to standard output and the counts to stderr; in JSON the counts are a last summary
 * object on standard output.
 */
#include "cli/CTypesCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cli/CCommandLine.h"
#include "cli/CJson.h"
#include "common/Constants.h"
#include "platform/app/CommandLine.h"
#include "platform/storage/BPath.h"
#include "platform/support/BString.h"
#include "registry/CMediaType.h"
#include "registry/CMediaTypeList.h"

namespace {

// Every registered name with its date as the page shows them: each top-level
// type, then its subtypes in ascending order.
struct Row {
	std::string name;
	const char* date;
	bool top;
};

std::vector<Row> Rows(const CMediaTypeList& types)
{
	std::vector<Row> rows;
	for (int32 i = 0; i < types.CountItems(); i++) {
		const CMediaType* entry = types.MediaTypeListAt(i);
		// The last character of prefix is cut off for the top-level row and kept in front of the
		// subtypes: "image/" gives the rows "image" and "image/png".
		std::string prefix = entry->MediaType(true);
		rows.push_back({prefix.substr(0, prefix.size() - 1), entry->Date(), true});
		// Kept in descending order.
		for (long index = entry->CountSubTypes() - 1; index >= 0; index--)
			rows.push_back({prefix + entry->SubTypeAt(index, true), entry->SubDateAt(index), false});
	}
	return rows;
}

}

int CTypesCommand::Run(const std::vector<std::string>& arguments)
{
	// The first argument is the command's own name, so the vector must not be empty.
	const std::string& name = arguments[0];
	CommandLine line(name.c_str(), "Shows the registered type list in use (\"mimetypes\" in the "
		"settings folder,\nelse the built-in list) with the date of each registration.");
	line.AddOption("format", "Output as text or json (one object a line).", "text|json");
	int exit = CCommandLine::EXIT_OK;
	if (!CCommandLine::Parse(&line, arguments, &exit))
		return exit;
	std::string format;
	if (CCommandLine::ReadFormat(name, line, &format) != CCommandLine::EXIT_OK)
		return CCommandLine::EXIT_USAGE;
	if (!line.Arguments().empty())
		return CCommandLine::UsageError(name, "takes no arguments");

	CMediaTypeList types;
	BPath file;
	// FindFile runs only when the load succeeded, so below file.Path() is read only when fromFile
	// is true.
	bool fromFile = types.LoadRegisteredTypes() && CMediaTypeList::FindFile(&file);
	if (!fromFile)
		CCommandLine::WarnBuiltInList(types.Newest());
	std::vector<Row> rows = Rows(types);
	long top = std::count_if(rows.begin(), rows.end(), [](const Row& row) { return row.top; });
	if (format == "json") {
		for (const Row& row : rows)
			std::printf("{\"type\":%s,\"date\":%s}\n", CJson::Quote(row.name.c_str()).c_str(),
				CJson::Quote(row.date).c_str());
		// Kept in a local so that the pointer handed to Quote stays valid during the call; an
		// empty date is passed as null instead of as empty text.
		const std::string newest = types.Newest();
		std::printf("{\"summary\":\"done\",\"source\":%s,\"top\":%ld,\"sub\":%ld,"
			"\"list\":{\"source\":%s,\"newest\":%s}}\n",
			CJson::Quote(fromFile ? file.Path() : "built-in").c_str(), top,
			long(rows.size()) - top, CJson::Quote(CMediaTypeList::Source(fromFile).c_str()).c_str(),
			CJson::Quote(newest.empty() ? nullptr : newest.c_str()).c_str());
		return CCommandLine::EXIT_OK;
	}
	// The longest name sets the column: with names of 5 and 9 characters, both are padded to 9 and
	// the dates start two spaces later.
	size_t width = 0;
	for (const Row& row : rows)
		width = std::max(width, row.name.size());
	for (size_t i = 0; i < rows.size(); i++) {
		// The line goes before each top-level type but the first, so none stands at the head of
		// the list.
		if (i > 0 && rows[i].top)
			std::fputs(LINE, stdout);
		std::printf("%-*s  %s\n", int(width), rows[i].name.c_str(), rows[i].date);
	}
	std::fprintf(stderr, " Top/Sub-level Types: %ld/%ld, from %s\n", top, long(rows.size()) - top,
		fromFile ? file.Path() : "the built-in list");
	return CCommandLine::EXIT_OK;
}
