/*
 * Runs one update of the registered type list in the foreground and reports how it ended. Options
 * are checked before anything starts; the update then asks the interrupt state through a callback
 * whether to go on and is given two counters for the totals. Being stopped, failing and succeeding
 * each have an exit code of their own.
 */
#include "cli/CUpdateCommand.h"

#include <atomic>
#include <cstdio>

#include "cli/CCommandLine.h"
#include "cli/CInterrupt.h"
#include "platform/app/CommandLine.h"
#include "registered/CRegistryUpdate.h"

int CUpdateCommand::Run(const std::vector<std::string>& arguments)
{
	const std::string& name = arguments[0];
	CommandLine line(name.c_str(), "Updates the registered type list (\"mimetypes\" in the "
		"settings folder) from IANA,\nas \"Update via Internet from IANA\" does.");
	line.AddOption("source", "Where the list comes from: auto (HTTPS, then FTP when it fails), "
		"https or ftp. By default the setting \"UPD:IANA: Source\".", "auto|https|ftp");
	int exit = CCommandLine::EXIT_OK;
	if (!CCommandLine::Parse(&line, arguments, &exit))
		return exit;
	if (!line.Arguments().empty())
		return CCommandLine::UsageError(name, "takes no arguments");
	// This start value is never handed on: SetSource is called only when the option was given, and
	// otherwise the source from the settings stands.
	CRegistryUpdate::TSource source = CRegistryUpdate::SOURCE_AUTO;
	std::string sourceName = line.Value("source");
	if (line.IsSet("source") && !CRegistryUpdate::ParseSource(sourceName.c_str(), &source))
		return CCommandLine::UsageError(name, "--source is auto, https or ftp, not \""
			+ sourceName + "\"");

	CInterrupt::Catch();
	// The update gets the addresses of these counters, so they are declared before it and outlive
	// it.
	std::atomic<int32> top{0}, sub{0};
	CRegistryUpdate update = CRegistryUpdate::FromSettings(
		[] { return !CInterrupt::Stopped(); }, &top, &sub);
	if (line.IsSet("source"))
		update.SetSource(source);
	// The interrupt is looked at before result, so a stopped run ends with EXIT_STOPPED whatever
	// Run returned.
	int32 result = update.Run();
	// A failure is no result: it goes where errors go.
	if (CInterrupt::Stopped()) {
		std::fprintf(stderr, " Stopped; the registered list is as it was\n");
		return CCommandLine::EXIT_STOPPED;
	}
	if (result != 0) {
		// The page's words, and the FTP side's cause beside the HTTPS one.
		std::fprintf(stderr, " %s\n", update.Report().String());
		if (!update.FtpFailure().IsEmpty())
			std::fprintf(stderr, " FTP: %s\n", update.FtpFailure().String());
		return CCommandLine::EXIT_FAILED;
	}
	// As the page's status line says it after an update.
	std::printf(" Top/Sub-level Types: %ld/%ld, %s\n", long(top.load()), long(sub.load()),
		update.Report().String());
	return CCommandLine::EXIT_OK;
}
