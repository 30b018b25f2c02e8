#include "cli/CCheckOptions.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "cli/CCommandLine.h"
#include "common/CSafeText.h"
#include "common/Constants.h"
#include "conversion/CConvRules.h"
#include "platform/app/CommandLine.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BVolume.h"
#include "platform/storage/BVolumeRoster.h"
#include "platform/storage/MountTable.h"
#include "platform/storage/StorageDefs.h"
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

// A path as the file system resolves it, so that two names of one folder
// compare equal; the path as given when it cannot be resolved.
std::string RealPath(const BEntry& entry)
{
	std::unique_ptr<char, decltype(&std::free)> real(realpath(entry.Path(), nullptr), &std::free);
	return real != nullptr ? std::string(real.get()) : std::string(entry.Path());
}

bool IsInside(const std::string& inner, const std::string& outer)
{
	return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0
		&& (outer.back() == '/' || inner[outer.size()] == '/');
}

// Whether the walk of folder checks path: it is the folder or lies in it
// on the folder's own volume (the walk enters no other volume).
bool Covers(const std::string& folder, const std::string& path,
	const std::vector<std::string>& mountPoints)
{
	if (path == folder)
		return true;
	if (!IsInside(path, folder))
		return false;
	for (const std::string& point : mountPoints) {
		if (IsInside(point, folder) && (path == point || IsInside(path, point)))
			return false;
	}
	return true;
}

// Each file once, in the order of first mention: a path named again, or
// lying in a folder named before, goes; a folder that holds paths named
// before takes the place of the first of them.
std::vector<BEntry> Distinct(const std::vector<BEntry>& named)
{
	struct Kept {
		BEntry entry;
		std::string real;
		bool folder;
	};
	const MountTable table;
	std::vector<Kept> kept;
	for (const BEntry& entry : named) {
		Kept next{entry, RealPath(entry), entry.IsDirectory()};
		bool covered = false;
		for (const Kept& before : kept)
			covered = covered || (before.folder ? Covers(before.real, next.real,
				table.MountPoints()) : before.real == next.real);
		if (covered)
			continue;
		size_t place = kept.size();
		for (size_t index = kept.size(); index-- > 0;) {
			if (next.folder && Covers(next.real, kept[index].real, table.MountPoints())) {
				kept.erase(kept.begin() + long(index));
				place = index;
			}
		}
		kept.insert(kept.begin() + long(place), std::move(next));
	}
	std::vector<BEntry> distinct;
	for (Kept& one : kept)
		distinct.push_back(std::move(one.entry));
	return distinct;
}

// Sets the entry to the path, links followed, and says whether it is there
// (B_ENTRY_NOT_FOUND) or what keeps it out of reach.
status_t Reach(BEntry* entry, const std::string& path)
{
	const status_t status = entry->SetTo(path.c_str(), true);
	struct stat st;
	return status != B_OK ? status : entry->GetStat(&st);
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
		"\"CHK:Report Untyped\" says the same when false).");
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
		// not there, or one behind a folder the user may not search, is a
		// mistake of the command line.
		if (takesFiles) {
			const status_t status = Reach(&entry, path);
			if (status == B_ENTRY_NOT_FOUND || status == B_NOT_A_DIRECTORY)
				return CCommandLine::UsageError(command, "no file or folder \"" + shown + "\"");
			if (status != B_OK)
				return CCommandLine::UsageError(command, "cannot reach \"" + shown + "\": "
					+ status_text(status));
		}
		if (!takesFiles && (entry.SetTo(path.c_str(), true) != B_OK || folder.SetTo(&entry) != B_OK))
			return CCommandLine::UsageError(command, "cannot read the folder \"" + shown + "\"");
		folders.push_back(entry);
	}
	folders = Distinct(folders);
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
