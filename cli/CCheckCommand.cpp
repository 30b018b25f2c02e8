#include "cli/CCheckCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "cli/CCheckOptions.h"
#include "cli/CCheckReport.h"
#include "cli/CCommandLine.h"
#include "common/CSafeText.h"
#include "cli/CInterrupt.h"
#include "platform/app/CommandLine.h"
#include "platform/storage/BEntry.h"
#include "registry/CMediaTypeList.h"
#include "scan/CScanRun.h"

namespace {

// Output is written in large blocks, never flushed line by line.
const size_t OUTPUT_BUFFER = 1 << 20;
// What a pipe the output goes into is asked to hold (the most the system
// grants without privileges): with the default 64 KiB, the text of a million
// findings would take some thousand turns between this process and the reader.
const int PIPE_BUFFER = 1 << 20;

// The progress line on a terminal: files per second and the folder the walk
// is in, rewritten in place four times a second, cleared at the end.
class Progress {
public:
	// The thread starts here and at once uses the mutex, the condition and mDone. Members are
	// built in the order of their declaration, so mThread has to stay the last one.
	explicit Progress(const CScan& scan)
		: mScan(scan), mThread([this] { Show(); })
	{
	}
	~Progress()
	{
		{
			// Setting the flag under the lock keeps the wake-up from falling between the thread's
			// test of mDone and its wait.
			std::lock_guard<std::mutex> guard(mLock);
			mDone = true;
		}
		mWake.notify_all();
		// Joined before the line is cleared, else a late progress line could appear after the
		// clearing.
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
			std::string folder = CSafeText::Shown(mScan.CurrentFolder().c_str(),
				CSafeText::FOR_TERMINAL);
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

}

int CCheckCommand::Run(const std::vector<std::string>& arguments)
{
	const std::string& name = arguments[0];
	CommandLine line(name.c_str(), "Checks the MIME types of each file PATH and of the files below "
		"each folder PATH\n(a volume or any folder) as the \"Illegal MIME Types\" page does.");
	CCheckOptions::Declare(&line, "Output as text (the page's copy of all items) or json (one "
		"object a line).");
	line.AddOption("files-from", "Check the paths FILE holds, each ended by a NUL (as find "
		"-print0 writes them; - reads standard input): files as the walk would, folders "
		"counted, not entered.", "FILE");
	line.AddArgument("PATH", "A file, a mounted volume or any folder.", "PATH...");
	int exit = CCommandLine::EXIT_OK;
	if (!CCommandLine::Parse(&line, arguments, &exit))
		return exit;

	CCheckOptions checking;
	checking.takesFiles = true;
	if ((exit = checking.Read(name, line, line.Arguments())) != CCommandLine::EXIT_OK)
		return exit;
	std::unique_ptr<FILE, int (*)(FILE*)> listed(nullptr, &std::fclose);
	if (line.IsSet("files-from")) {
		const std::string from = line.Value("files-from");
		if (!checking.folders.empty())
			return CCommandLine::UsageError(name, "--files-from takes no PATH and no --all-volumes");
		listed.reset(from == "-" ? fdopen(dup(STDIN_FILENO), "r") : std::fopen(from.c_str(), "r"));
		if (listed == nullptr)
			return CCommandLine::UsageError(name, "cannot read the list \""
				+ CSafeText::Shown(from.c_str(), CSafeText::FOR_TERMINAL) + "\"");
	} else if (checking.folders.empty())
		return CCommandLine::UsageError(name, "name a PATH, or --all-volumes");

	CMediaTypeList types;
	const bool fromFile = types.LoadRegisteredTypes();
	const std::string newest = types.Newest();
	if (!fromFile)
		CCommandLine::WarnBuiltInList(newest);
	static char buffer[OUTPUT_BUFFER];
	std::setvbuf(stdout, buffer, _IOFBF, sizeof(buffer));
	struct stat out;
	if (fstat(STDOUT_FILENO, &out) == 0 && S_ISFIFO(out.st_mode))
		fcntl(STDOUT_FILENO, F_SETPIPE_SZ, PIPE_BUFFER);
	CCheckReport report(stdout, checking.json ? CCheckReport::FORMAT_JSON
		: CCheckReport::FORMAT_TEXT, isatty(STDOUT_FILENO));
	report.SetList(CMediaTypeList::Source(fromFile), newest);
	CInterrupt::Catch();
	CScanRun run(&types, &report, checking.scan, checking.Rules());
	if (listed != nullptr) {
		// Read as the run goes: find may still be choosing the rest.
		FILE* from = listed.get();
		run.SetListed([from](std::string* path) {
			path->clear();
			int c;
			while ((c = std::getc(from)) != EOF && c != '\0')
				path->push_back(char(c));
			return c != EOF || !path->empty();
		});
	} else
		run.SetFolders(checking.folders);
	{
		std::unique_ptr<Progress> progress;
		if (isatty(STDERR_FILENO)) {
			run.TrackFolders();
			progress.reset(new Progress(run.Scan()));
		}
		if (!run.Start()) {
			std::fprintf(stderr, "%s: the system has no thread to spare\n", name.c_str());
			return CCommandLine::EXIT_FAILED;
		}
		run.Wait(CInterrupt::Go());
	}
	const CScan& scan = run.Scan();
	const bool interrupted = CInterrupt::Stopped();
	// A volume that went away leaves a check that only looks finished.
	const std::string gone = scan.GoneVolume();
	const bool stopped = interrupted || !gone.empty();
	// The page's status text for a person at a terminal (and a stopped run
	// says so); JSON carries it in its summary.
	bool tell = !checking.json && (stopped || isatty(STDERR_FILENO));
	report.Finish(scan, stopped, interrupted || gone.empty() ? nullptr : "volume unmounted",
		tell ? stderr : nullptr);
	if (!interrupted && !gone.empty())
		CCommandLine::Complain(name, "stopped: the volume \""
			+ CSafeText::Shown(gone.c_str(), CSafeText::FOR_TERMINAL) + "\" was unmounted");
	if (interrupted)
		return CCommandLine::EXIT_STOPPED;
	return scan.Findings() > 0 || stopped ? CCommandLine::EXIT_FAILED : CCommandLine::EXIT_OK;
}
