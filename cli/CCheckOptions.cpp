#include "cli/CCheckOptions.h"

#include "cli/CCommandLine.h"
#include "common/CSafeText.h"
#include "common/Constants.h"
#include "conversion/CConvRules.h"
#include "platform/app/CommandLine.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BVolume.h"
#include "platform/storage/BVolumeRoster.h"
#include "scan/CScan.h"
#include "settings/CPrefs.h"
#include "settings/CSetting.h"

namespace {

// The folders of the offered volumes: persistent ones that keep types.
std::vector<BEntry> AllVolumes()
{
	std::vector<BEntry> folders;
	BVolumeRoster roster;
	BVolume volume;
	while (roster.GetNextVolume(&volume) == B_OK) {
		BDirectory root;
		BEntry entry;
		if (volume.IsPersistent() && volume.KnowsMime() && volume.GetRootDirectory(&root) == B_OK
			&& root.GetEntry(&entry) == B_OK)
			folders.push_back(entry);
	}
	return folders;
}

}

void CCheckOptions::Declare(CommandLine* line, const char* formatHelp)
{
	line->AddOption("case-sensitive", "Types differ by case (\"Text/Plain\" is not \"text/plain\").");
	line->AddOption("no-supported-types", "Do not check applications' supported types.");
	line->AddOption("no-signatures", "Do not check applications' signatures.");
	line->AddOption("identify", "Give untyped files the type their content shows (writes it).");
	line->AddOption("convert", "Rewrite illegal types by the conversion rules (writes them).");
	line->AddOption("content", "Hold each legal type against the type the file's bytes show by "
		"the desktop's magic rules (reads up to the rules' reach of each file).");
	line->AddOption("all-volumes", "Check every volume the window offers.");
	line->AddOption("no-untyped", "Leave files without a type out of the findings (the setting "
		"\"CHK:Report Untyped\"\nsays the same when false).");
	line->AddOption("format", formatHelp, "text|json");
	const std::string threadsHelp = "Threads that walk side by side (1 to "
		+ std::to_string(CScanOptions::MOST_THREADS) + "); by default the setting \""
		+ PREFS_CHK_THREADS + "\", else " + CSetting::Of(PREFS_CHK_THREADS).mDefaultInWords + ".";
	line->AddOption("threads", threadsHelp.c_str(), "N");
}

int CCheckOptions::Read(const std::string& command, const CommandLine& line,
	const std::vector<std::string>& paths)
{
	std::string format;
	if (CCommandLine::ReadFormat(command, line, &format) != CCommandLine::EXIT_OK)
		return CCommandLine::EXIT_USAGE;
	json = format == "json";
	scan.threads = CPrefs::Main().Int32(PREFS_CHK_THREADS);
	if (line.IsSet("threads") && !CScanOptions::ParseThreads(line.Value("threads"), &scan.threads))
		return CCommandLine::UsageError(command, "--threads is a whole number from 1 to "
			+ std::to_string(CScanOptions::MOST_THREADS) + ", not \"" + line.Value("threads")
			+ "\"");
	if (line.IsSet("all-volumes")) {
		folders = AllVolumes();
		if (folders.empty())
			return CCommandLine::UsageError(command, "no volume that keeps types is mounted");
	}
	for (const std::string& path : paths) {
		BEntry entry;
		BDirectory folder;
		const std::string shown = CSafeText::Shown(path.c_str(), CSafeText::FOR_TERMINAL);
		// What the check cannot read is one of its findings; a name that is
		// not there is a mistake of the command line.
		if (takesFiles && (entry.SetTo(path.c_str(), true) != B_OK || !entry.Exists()))
			return CCommandLine::UsageError(command, "no file or folder \"" + shown + "\"");
		if (!takesFiles && (entry.SetTo(path.c_str(), true) != B_OK || folder.SetTo(&entry) != B_OK))
			return CCommandLine::UsageError(command, "cannot read the folder \"" + shown + "\"");
		folders.push_back(entry);
	}
	scan.caseSensitive = line.IsSet("case-sensitive");
	scan.supported = !line.IsSet("no-supported-types");
	scan.signatures = !line.IsSet("no-signatures");
	scan.identify = line.IsSet("identify");
	scan.conversion = line.IsSet("convert");
	scan.content = line.IsSet("content");
	scan.reportUntyped = !line.IsSet("no-untyped") && CPrefs::Main().Bool(PREFS_CHK_REPORT_UNTYPED);
	return CCommandLine::EXIT_OK;
}

CScanRun::TRules CCheckOptions::Rules() const
{
	CScanRun::TRules copy;
	if (!scan.conversion)
		return copy;
	CPrefs store(PREFS_CONV, PREFS_FOLDER);
	CConvRules rules(&store);
	rules.LoadOrPreset(false);
	for (const CConvRules::TRule& rule : rules.Rules())
		copy.emplace_back(rule.first, rule.second);
	return copy;
}

void CCheckOptions::AddRules(CScan* target) const
{
	for (const auto& rule : Rules())
		target->AddRule(rule.first.c_str(), rule.second.c_str());
}
