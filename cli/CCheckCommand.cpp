#include "cli/CCheckCommand.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "cli/CCheckReport.h"
#include "cli/CCommandLine.h"
#include "cli/CInterrupt.h"
#include "common/Constants.h"
#include "conversion/CConvRules.h"
#include "platform/app/CommandLine.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BVolume.h"
#include "platform/storage/BVolumeRoster.h"
#include "registry/CMediaTypeList.h"
#include "scan/CScan.h"
#include "settings/CPrefs.h"

namespace {

// Output is written in large blocks, never flushed line by line.
const size_t OUTPUT_BUFFER = 1 << 20;

// The progress line on a terminal: files per second and the folder the walk
// is in, rewritten in place four times a second, cleared at the end.
class Progress {
public:
	explicit Progress(const CScan& scan)
		: mScan(scan), mThread([this] { Show(); })
	{
	}
	~Progress()
	{
		{
			std::lock_guard<std::mutex> guard(mLock);
			mDone = true;
		}
		mWake.notify_all();
		mThread.join();
		std::fputs("\r\033[K", stderr);
		std::fflush(stderr);
	}

private:
	void Show()
	{
		auto start = std::chrono::steady_clock::now();
		std::unique_lock<std::mutex> lock(mLock);
		while (!mWake.wait_for(lock, std::chrono::milliseconds(250), [this] { return mDone; })) {
			double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now()
				- start).count();
			std::string folder = mScan.CurrentFolder();
			if (folder.size() > 60)
				folder = "..." + folder.substr(folder.size() - 57);
			std::fprintf(stderr, "\r\033[K %ld files, %.0f files/s  %s", long(mScan.Files()),
				seconds > 0 ? mScan.Files() / seconds : 0.0, folder.c_str());
			std::fflush(stderr);
		}
	}

	const CScan& mScan;
	std::mutex mLock;
	std::condition_variable mWake;
	bool mDone = false;
	std::thread mThread;
};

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

// The conversion page's rules: its file, else the preset.
void AddRules(CScan* scan)
{
	CPrefs store(PREFS_CONV, PREFS_FOLDER);
	CConvRules rules(&store);
	rules.LoadOrPreset(false);
	for (const CConvRules::TRule& rule : rules.Rules())
		scan->AddRule(rule.first.c_str(), rule.second.c_str());
}

}

int CCheckCommand::Run(const std::vector<std::string>& arguments)
{
	const std::string& name = arguments[0];
	CommandLine line(name.c_str(), "Checks the MIME types of the files below each PATH (a volume "
		"or any folder)\nas the \"Illegal MIME Types\" page does.");
	line.AddOption("case-sensitive", "Types differ by case (\"Text/Plain\" is not \"text/plain\").");
	line.AddOption("no-supported-types", "Do not check applications' supported types.");
	line.AddOption("no-signatures", "Do not check applications' signatures.");
	line.AddOption("identify", "Give untyped files the type their content shows (writes it).");
	line.AddOption("convert", "Rewrite illegal types by the conversion rules (writes them).");
	line.AddOption("content", "Hold each legal type against the type the file's bytes show by "
		"the desktop's\nmagic rules (reads up to the rules' reach of each file).");
	line.AddOption("all-volumes", "Check every volume the window offers.");
	line.AddOption("format", "Output as text (the page's copy of all items) or json (one object "
		"a line).", "text|json");
	const std::string threadsHelp = "Threads that walk side by side (1 to "
		+ std::to_string(CScanOptions::MOST_THREADS) + "); by default the setting \""
		+ PREFS_CHK_THREADS + "\", else " + CSetting::Of(PREFS_CHK_THREADS).mDefaultInWords + ".";
	line.AddOption("threads", threadsHelp.c_str(), "N");
	line.AddArgument("PATH", "A mounted volume or any folder.", "PATH...");
	int exit = CCommandLine::EXIT_OK;
	if (!CCommandLine::Parse(&line, arguments, &exit))
		return exit;

	std::string format;
	if (CCommandLine::ReadFormat(name, line, &format) != CCommandLine::EXIT_OK)
		return CCommandLine::EXIT_USAGE;
	int threads = CScanOptions::SettingThreads();
	if (line.IsSet("threads") && !CScanOptions::ParseThreads(line.Value("threads"), &threads))
		return CCommandLine::UsageError(name, "--threads is a whole number from 1 to "
			+ std::to_string(CScanOptions::MOST_THREADS) + ", not \"" + line.Value("threads")
			+ "\"");
	std::vector<BEntry> folders = line.IsSet("all-volumes") ? AllVolumes() : std::vector<BEntry>();
	if (folders.empty() && line.Arguments().empty())
		return CCommandLine::UsageError(name, line.IsSet("all-volumes")
			? "no volume that keeps types is mounted" : "name a PATH, or --all-volumes");
	for (const std::string& path : line.Arguments()) {
		BEntry entry;
		BDirectory folder;
		if (entry.SetTo(path.c_str(), true) != B_OK || folder.SetTo(&entry) != B_OK)
			return CCommandLine::UsageError(name, "cannot read the folder \"" + path + "\"");
		folders.push_back(entry);
	}

	CScanOptions options;
	options.caseSensitive = line.IsSet("case-sensitive");
	options.supported = !line.IsSet("no-supported-types");
	options.signatures = !line.IsSet("no-signatures");
	options.identify = line.IsSet("identify");
	options.conversion = line.IsSet("convert");
	options.content = line.IsSet("content");
	options.threads = threads;

	CMediaTypeList types;
	types.LoadRegisteredTypes();
	static char buffer[OUTPUT_BUFFER];
	std::setvbuf(stdout, buffer, _IOFBF, sizeof(buffer));
	CCheckReport report(stdout, format == "json" ? CCheckReport::FORMAT_JSON
		: CCheckReport::FORMAT_TEXT);
	CInterrupt::Catch();
	CScan scan(&types, &report, CInterrupt::Go());
	scan.StartRun(options);
	if (options.conversion)
		AddRules(&scan);
	{
		std::unique_ptr<Progress> progress;
		if (isatty(STDERR_FILENO)) {
			scan.TrackFolders();
			progress.reset(new Progress(scan));
		}
		for (const BEntry& folder : folders) {
			if (CInterrupt::Stopped())
				break;
			scan.CheckDir(&folder);
		}
	}
	scan.FinishRun();
	bool stopped = CInterrupt::Stopped();
	// The page's status text for a person at a terminal (and a stopped run
	// says so); JSON carries it in its summary.
	bool tell = format == "text" && (stopped || isatty(STDERR_FILENO));
	report.Finish(scan, stopped, tell ? stderr : nullptr);
	if (stopped)
		return CCommandLine::EXIT_STOPPED;
	return scan.Findings() > 0 ? CCommandLine::EXIT_FAILED : CCommandLine::EXIT_OK;
}
