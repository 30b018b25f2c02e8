/*
 * Watches folder trees and checks each file that changes, until a signal or an error ends it. Run
 * builds a chain in which the watcher calls Judge, Judge has the scan check the one file, and the
 * scan hands its findings to the report. The watcher is started before the optional first check,
 * and its event loop runs after it. A stop reaches that loop through GWatcher, which the interrupt
 * callback reads.
 */
#include "cli/CWatchCommand.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

#include "cli/CCheckOptions.h"
#include "cli/CCommandLine.h"
#include "cli/CInterrupt.h"
#include "cli/CWatchReport.h"
#include "platform/app/CommandLine.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BPath.h"
#include "platform/storage/TreeWatcher.h"
#include "registry/CMediaTypeList.h"
#include "scan/CScan.h"
#include "settings/CPrefs.h"
#include "settings/CSetting.h"

namespace {

// Null except while the watcher in Run may be stopped. It is atomic because the signal handler may
// read it at any moment.
std::atomic<TreeWatcher*> GWatcher{nullptr};

// From the signal handler: the watcher's stop only writes to a descriptor.
void WakeWatcher()
{
	if (TreeWatcher* watcher = GWatcher.load())
		watcher->Stop();
}

// Judges each file the watcher hands on, with the scan of "check".
class Judge : public TreeWatcher::Listener {
public:
	Judge(const std::string& command, CScan* scan, CWatchReport* report)
		: mCommand(command), mScan(scan), mReport(report)
	{
	}

	bool Changed(const char* path) override
	{
		// The sum is compared before and after the check to learn whether this check itself wrote
		// a type: 5 before and 6 after gives true. It relies on no other check using the same scan
		// meanwhile.
		const int32 writes = mScan->Converted() + mScan->Identified();
		BEntry entry(path, false);
		// Begin and End must enclose CheckOne: between them the report collects the findings as
		// those of this one file, and End tells the verdict.
		mReport->Begin(path);
		mScan->CheckOne(&entry);
		mReport->End();
		return mScan->Converted() + mScan->Identified() != writes;
	}

	void Overflowed(const char* root) override
	{
		CCommandLine::Complain(mCommand, std::string("events were lost; checking \"") + root
			+ "\" again");
	}

private:
	std::string mCommand;
	CScan* mScan;
	CWatchReport* mReport;
};

// The folders of the setting, for the service that names none.
std::vector<std::string> SettingPaths()
{
	std::vector<std::string> paths;
	const char* path = nullptr;
	// Reads the setting's values by index until one is not found; without preferences the list
	// stays empty, which Run turns into a usage error unless volumes were asked for.
	for (int32 i = 0; GPrefsMain != nullptr
		&& GPrefsMain->FindString(PREFS_WCH_PATHS, i, &path) == B_OK; i++)
		paths.push_back(path);
	return paths;
}

void TellStart(const std::string& command, const TreeWatcher& watcher, size_t trees)
{
	std::string text = "watching ";
	if (watcher.Mechanism() == TreeWatcher::MECHANISM_INOTIFY)
		text += std::to_string(watcher.WatchedFolders()) + " folder"
			+ (watcher.WatchedFolders() == 1 ? "" : "s") + " with inotify";
	else
		text += std::to_string(trees) + " tree" + (trees == 1 ? "" : "s")
			+ " with fanotify (each file system marked whole)";
	CCommandLine::Complain(command, text);
}

}

int CWatchCommand::Run(const std::vector<std::string>& arguments)
{
	const std::string& name = arguments[0];
	const std::string pathsHelp = std::string("A mounted volume or any folder; without one, the "
		"folders of the setting \"") + PREFS_WCH_PATHS + "\".";
	CommandLine line(name.c_str(), "Watches the trees below each PATH and judges every file that "
		"is written, retyped\nor moved in, as \"check\" does, until stopped.");
	CCheckOptions::Declare(&line, "Output as text (KIND, TYPE and PATH with tabs between) or "
		"json (check's objects with a \"time\"), a line a verdict.");
	line.AddOption("initial", "Check the trees whole first, then watch them.");
	line.AddArgument("PATH", pathsHelp.c_str(), "[PATH...]");
	int exit = CCommandLine::EXIT_OK;
	if (!CCommandLine::Parse(&line, arguments, &exit))
		return exit;

	CCheckOptions checking;
	// The setting counts only when neither a PATH nor --all-volumes was given; with --all-volumes
	// alone, the empty argument list is passed on.
	const std::vector<std::string> paths = line.Arguments().empty() && !line.IsSet("all-volumes")
		? SettingPaths() : line.Arguments();
	if ((exit = checking.Read(name, line, paths)) != CCommandLine::EXIT_OK)
		return exit;
	if (checking.folders.empty())
		return CCommandLine::UsageError(name, std::string("name a PATH, or --all-volumes, or set "
			"the folders of \"") + PREFS_WCH_PATHS + "\" (typewarden config set)");

	CMediaTypeList types;
	types.LoadRegisteredTypes();
	// The scan keeps the report's address, and the judge those of the scan and the report. Locals
	// are destroyed in reverse order, so keep this order of declaration.
	CWatchReport report(stdout, checking.json);
	CInterrupt::Catch();
	CScan scan(&types, &report, CInterrupt::Go());
	scan.StartRun(checking.scan);
	checking.AddRules(&scan);

	Judge judge(name, &scan, &report);
	TreeWatcher watcher(&judge);
	for (const BEntry& folder : checking.folders)
		watcher.AddTree(folder.Path());
	std::string error;
	if (watcher.Start(&error) != B_OK) {
		CCommandLine::Complain(name, error);
		return CCommandLine::EXIT_FAILED;
	}
	// The pointer is stored before the callback is set, so a signal that arrives right after finds
	// a watcher to stop.
	GWatcher.store(&watcher);
	CInterrupt::OnStop(WakeWatcher);
	TellStart(name, watcher, checking.folders.size());

	// Watched first, so that nothing written during the check is missed.
	if (line.IsSet("initial")) {
		// Begin is not called for these checks, so the report takes the findings in batches and
		// groups them by path itself. A stop is also looked for between folders, so the remaining
		// trees are not begun.
		for (const BEntry& folder : checking.folders) {
			if (CInterrupt::Stopped())
				break;
			scan.CheckDir(&folder);
		}
	}
	// After a stop during the first check the event loop is not entered at all, and that counts as
	// a normal end.
	status_t ran = CInterrupt::Stopped() ? B_OK : watcher.Run(&error);
	// Undone before the watcher, a local, is destroyed: first the callback, then the pointer, so
	// that a late signal finds nothing to call.
	CInterrupt::OnStop(nullptr);
	GWatcher.store(nullptr);
	scan.FinishRun();
	if (ran != B_OK) {
		CCommandLine::Complain(name, error);
		return CCommandLine::EXIT_FAILED;
	}
	// Stopping is what a service manager's SIGTERM asks for: no failure.
	return CInterrupt::Caught() == SIGTERM ? CCommandLine::EXIT_OK : CCommandLine::EXIT_STOPPED;
}
