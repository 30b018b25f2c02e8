// The checker's scan against the floor of its work, on the trees users meet:
// a million files with no findings, with every file a finding (eleven illegal
// types and untyped files, so twelve groups), and with applications. Each
// scan runs the checker page's own code on its worker thread while this
// thread is the window's: the window is shown (offscreen) and paints as it
// does in the program, and the page's status is redrawn every 250 ms.
//
// The floors: one system call per file for its type and each folder listed
// once, single-thread and with the walk's threads. The trees live on a
// loop-mounted ext4 image of the benchmark's own (as root, in a private mount
// namespace; removed at the end), or in a folder given with --folder.
// System calls per file come from a counting run (perf stat of the kernel's
// system call entries) over each tree.
//
// Beside them, the command line as users run it: the built "typewarden check"
// as a child process, with 1 and with N threads, on the tree with no findings
// and on the one where every file is a finding (its whole run from spawn to
// exit, start and end included, output to /dev/null), and "getfattr -R -n
// user.mime_type" on the same trees (once).
// What the text of 1,000,000 findings adds is measured without changing the
// program, in this process on the command line's own classes, with 1 and N
// threads: the scan with the command's report (text gathered, sorted, laid
// out and written into a pipe a thread of this process drains) against the
// same scan with a sink that takes every finding and writes nothing. The real
// program's run into a drained pipe is shown beside it: its first byte comes
// once the text is laid out, its last once it is written.
// Run it from a Release build:
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target bench_scan typewarden
//   build-release/benchmarks/scan/bench_scan [--files N] [--folders N] [--threads N]
//       [--rounds N] [--folder DIR] [--image-in DIR] [--trees all|deep]
// Two deep trees are walked too, with no findings: 100,000 files in 25 chains
// of 400 folders, and 60,000 files in 10 chains of 600 folders whose names
// are 25 characters long, so most paths are longer than one look-up takes
// (measure that one with --threads 15). "--trees deep" walks only these two.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include "app/CApplication.h"
#include "app/CWin.h"
#include "benchmarks/common/CBenchApp.h"
#include "benchmarks/common/CBenchVolume.h"
#include "benchmarks/common/OwnChild.h"
#include "benchmarks/scan/CBenchTree.h"
#include "benchmarks/scan/CFloorWalk.h"
#include "benchmarks/scan/CProgramRun.h"
#include "checker/CTabIllegal.h"
#include "tests/common/CTabIllegalProbe.h"
#include "cli/CCheckReport.h"
#include "findings/CListItem.h"
#include "findings/CListView.h"
#include "platform/interface/BCheckBox.h"
#include "platform/storage/AttrSource.h"
#include "platform/storage/BEntry.h"
#include "registry/CMediaTypeList.h"
#include "scan/CScan.h"
#include "settings/CPrefs.h"

namespace {

typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point since)
{
	return std::chrono::duration<double>(Clock::now() - since).count();
}

// Whether a round's seconds beat the best so far (0: none yet).
bool Beats(double seconds, double best)
{
	return best == 0 || seconds < best;
}

struct Settings {
	long files = 1000000;
	long folders = 10000;
	int threads = 8;
	int rounds = 3;
	std::string folder;
	std::string imageIn = "/var/tmp";
	bool deepOnly = false;
};

// The program's window with its checker page, offscreen.
class Window {
public:
	Window()
	{
		mWin = new CWin();
		mWin->Lock();
		mPage = dynamic_cast<CTabIllegal*>(mWin->CurrentTab());
		for (auto option : {CTabIllegal::OPT_IDENTIFY, CTabIllegal::OPT_CONVERSION,
				CTabIllegal::OPT_CASE})
			CTabIllegalProbe::Option(mPage, option)->SetValue(B_CONTROL_OFF);
		for (auto option : {CTabIllegal::OPT_SIGNATURES, CTabIllegal::OPT_SUPPORTED})
			CTabIllegalProbe::Option(mPage, option)->SetValue(B_CONTROL_ON);
		mWin->Show();
		mWin->Unlock();
		// The window's first layout and paint are not the scan's.
		for (int i = 0; i < 50; i++)
			QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}
	~Window()
	{
		mWin->Lock();
		mWin->Quit();
		QCoreApplication::processEvents();
	}

	CWin* Win() const { return mWin; }
	CTabIllegal* Page() const { return mPage; }

	void Empty()
	{
		mWin->Lock();
		CTabIllegalProbe::List(mPage)->Empty();
		mWin->Unlock();
	}

private:
	// First member: the window is made in it and gone before it.
	CBenchApp mProgram;
	CWin* mWin = nullptr;
	CTabIllegal* mPage = nullptr;
};

struct ScanResult {
	double seconds = 0;
	double worstWaitMs = 0;
	long files = 0;
	long folders = 0;
	long findings = 0;
	long rows = 0;
	long groups = 0;
};

// The page's run over one folder on its own thread; this thread handles the
// window's events as the program's window thread does, redraws the status
// every 250 ms as the pulse does, and notes its longest stretch without a turn.
ScanResult Scan(Window* window, const std::string& root, int threads)
{
	CTabIllegal* page = window->Page();
	GPrefsMain->Put("CHK:Threads", int32(threads));
	Clock::time_point start = Clock::now();
	window->Win()->Lock();
	CTabIllegalProbe::Start(page, root, threads);
	window->Win()->Unlock();
	ScanResult result;
	Clock::time_point last = Clock::now();
	Clock::time_point pulse = last;
	while (!CTabIllegalProbe::Filed(page)) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
		if (Seconds(pulse) >= 0.25) {
			pulse = Clock::now();
			window->Win()->Lock();
			page->ShowState(nullptr);
			window->Win()->Unlock();
		}
		Clock::time_point now = Clock::now();
		result.worstWaitMs = std::max(result.worstWaitMs,
			std::chrono::duration<double, std::milli>(now - last).count());
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
		last = Clock::now();
	}
	window->Win()->Lock();
	CTabIllegalProbe::Stop(page);
	window->Win()->Unlock();
	result.seconds = Seconds(start);
	// What is left to paint at the end is the run's too.
	QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	window->Win()->Lock();
	result.files = CTabIllegalProbe::Files(page);
	result.folders = CTabIllegalProbe::Folders(page);
	result.findings = CTabIllegalProbe::Findings(page);
	result.rows = CTabIllegalProbe::List(page)->FullListCountItems();
	result.groups = CTabIllegalProbe::List(page)->TypeCount();
	window->Win()->Unlock();
	return result;
}

size_t HeapInUse()
{
	return mallinfo2().uordblks;
}

// Bytes of the detail rows' texts: what a finding holds anyway.
size_t PathBytes(Window* window)
{
	window->Win()->Lock();
	CListView* list = CTabIllegalProbe::List(window->Page());
	size_t bytes = 0;
	for (int32 i = 0; i < list->FullListCountItems(); i++) {
		CListItem* row = list->FullListItemAt(i);
		if (row->OutlineLevel() == 1)
			bytes += std::strlen(row->Text()) + 1;
	}
	window->Win()->Unlock();
	return bytes;
}

// The counting run: this program again under perf, walking one folder; perf
// counts every system call of every thread as the kernel enters it (strace
// 6.1 leaves out the calls it does not know, getxattrat among them).
struct Calls {
	long total = -1;
	long futex = 0;
};

Calls CountCalls(const std::string& mode, const std::string& root, int threads)
{
	char output[] = "/tmp/typewarden-perf-XXXXXX";
	int fd = mkstemp(output);
	if (fd < 0)
		return Calls();
	close(fd);
	const std::string self = own_path();
	if (self.empty())
		return Calls();
	std::vector<std::string> args = {"perf", "stat", "-x", ",", "-e", "raw_syscalls:sys_enter",
		"-e", "syscalls:sys_enter_futex", "-o", output, "--", self, "--count-run", mode, root,
		std::to_string(threads)};
	const bool ran = CBenchVolume::RunTool(args);
	Calls calls;
	std::ifstream in(output);
	// "count,unit,event,..." a line
	for (std::string line; ran && std::getline(in, line);) {
		size_t comma = line.find(',');
		if (line.empty() || line[0] == '#' || comma == std::string::npos)
			continue;
		long count = std::atol(line.substr(0, comma).c_str());
		if (line.find(",raw_syscalls:sys_enter,") != std::string::npos)
			calls.total = count;
		else if (line.find(",syscalls:sys_enter_futex,") != std::string::npos)
			calls.futex = count;
	}
	unlink(output);
	return calls;
}

// The child of a counting run: the window as in the program, one walk, the end.
int CountRun(const std::string& mode, const std::string& root, int threads)
{
	if (mode == "floor-getxattrat" || mode == "floor-lgetxattr") {
		CFloorWalk::Run(root, threads, mode == "floor-getxattrat");
		return 0;
	}
	Window window;
	Scan(&window, root, threads);
	return 0;
}

struct PerFile {
	double total = -1;
	double futex = 0;
};

// Calls per file of a mode on a folder, the program's own start and end taken off.
PerFile CallsPerFile(const std::string& mode, const std::string& root, long files, int threads,
	const std::string& empty)
{
	Calls walked = CountCalls(mode, root, threads);
	Calls base = CountCalls(mode, empty, threads);
	PerFile perFile;
	if (walked.total < 0 || base.total < 0 || files == 0)
		return perFile;
	perFile.total = double(walked.total - base.total) / double(files);
	perFile.futex = double(walked.futex - base.futex) / double(files);
	return perFile;
}

// The command line's check of a folder, as a user runs it.
CProgramRun::TResult Check(const std::string& root, int threads, CProgramRun::TOutput output)
{
	return CProgramRun::Run({TYPEWARDEN_PROGRAM, "check", "--threads", std::to_string(threads),
		root}, output);
}

// Every file's type read by the attribute tool of the attr package.
CProgramRun::TResult Getfattr(const std::string& root)
{
	return CProgramRun::Run({"getfattr", "-R", "--absolute-names", "-n", "user.mime_type", root},
		CProgramRun::OUTPUT_NULL);
}

// A check that takes every finding and writes nothing.
class SilentSink : public CFindingSink {
public:
	bool Found(const CFinding&) override { return true; }
	int32 FoundBatch(const CFinding*, int32 count) override { return count; }
};

// Where the command's text goes in this process: a pipe that a thread drains.
class TextOut {
public:
	TextOut()
	{
		int fds[2];
		if (pipe2(fds, O_CLOEXEC) == 0) {
			mFile = fdopen(fds[1], "w");
			mDrain = std::thread([fd = fds[0]] {
				std::vector<char> buffer(1 << 20);
				while (read(fd, buffer.data(), buffer.size()) > 0) {
				}
				close(fd);
			});
		}
		if (mFile != nullptr)
			std::setvbuf(mFile, nullptr, _IOFBF, 1 << 20);
	}
	~TextOut()
	{
		if (mFile != nullptr)
			std::fclose(mFile);
		if (mDrain.joinable())
			mDrain.join();
	}
	FILE* File() const { return mFile; }

private:
	FILE* mFile = nullptr;
	std::thread mDrain;
};

// The command's scan of a folder in this process, with its text report into
// out, or with no text at all; the seconds from the start to the last byte
// handed to the kernel.
double CheckHere(CMediaTypeList* types, const std::string& root, int threads, FILE* out)
{
	CScanOptions options;
	options.threads = threads;
	SilentSink silent;
	CCheckReport report(out, CCheckReport::FORMAT_TEXT);
	CFindingSink* sink = out != nullptr ? static_cast<CFindingSink*>(&report) : &silent;
	Clock::time_point start = Clock::now();
	CScan scan(types, sink);
	scan.StartRun(options);
	BEntry folder(root.c_str());
	scan.CheckDir(&folder);
	scan.FinishRun();
	if (out != nullptr)
		report.Finish(scan, false, nullptr, nullptr);
	return Seconds(start);
}

// The best of the rounds: the scan writing nothing, and with its text into a
// drained pipe.
struct TextCost {
	double silent = 0;
	double pipe = 0;
	void Keep(double seconds, double* best)
	{
		if (Beats(seconds, *best))
			*best = seconds;
	}
	double Share() const { return pipe / silent - 1; }
};

void MeasureText(CMediaTypeList* types, const std::string& root, int threads, TextCost* cost)
{
	cost->Keep(CheckHere(types, root, threads, nullptr), &cost->silent);
	TextOut out;
	cost->Keep(CheckHere(types, root, threads, out.File()), &cost->pipe);
}

void Usage()
{
	std::fprintf(stderr, "usage: bench_scan [--files N] [--folders N] [--threads N] [--rounds N]"
		" [--folder DIR | --image-in DIR] [--trees all|deep]\n");
}

bool ParseArgs(int argc, char** argv, Settings* settings)
{
	for (int i = 1; i < argc; i++) {
		std::string arg = argv[i];
		if (i + 1 >= argc) {
			Usage();
			return false;
		}
		std::string value = argv[++i];
		if (arg == "--files")
			settings->files = std::atol(value.c_str());
		else if (arg == "--folders")
			settings->folders = std::atol(value.c_str());
		else if (arg == "--threads")
			settings->threads = std::atoi(value.c_str());
		else if (arg == "--rounds")
			settings->rounds = std::max(1, std::atoi(value.c_str()));
		else if (arg == "--folder")
			settings->folder = value;
		else if (arg == "--image-in")
			settings->imageIn = value;
		else if (arg == "--trees" && (value == "all" || value == "deep"))
			settings->deepOnly = value == "deep";
		else {
			Usage();
			return false;
		}
	}
	return settings->files > 0 && settings->folders > 0 && settings->threads > 0;
}

// The best of the rounds for each measure (the least disturbed by the others on the machine).
struct Best {
	CFloorWalk::TResult floor1, floorN, floorPath;
	ScanResult scan1, scanN;
	CProgramRun::TResult check1, checkN, checkPipe, getfattr;
	void Keep(const CProgramRun::TResult& result, CProgramRun::TResult* best)
	{
		if (result.ran && Beats(result.seconds, best->seconds))
			*best = result;
	}
	void Keep(const CFloorWalk::TResult& result, CFloorWalk::TResult* best)
	{
		if (Beats(result.seconds, best->seconds))
			*best = result;
	}
	void Keep(const ScanResult& result, ScanResult* best)
	{
		double worst = std::max(best->worstWaitMs, result.worstWaitMs);
		if (Beats(result.seconds, best->seconds))
			*best = result;
		best->worstWaitMs = worst;
	}
};

const char* Verdict(bool met)
{
	return met ? "met" : "NOT met";
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc == 5 && std::strcmp(argv[1], "--count-run") == 0)
		return CountRun(argv[2], argv[3], std::atoi(argv[4]));
	Settings settings;
	if (!ParseArgs(argc, argv, &settings))
		return 2;
	std::string command;
	for (int i = 0; i < argc; i++)
		command += std::string(i > 0 ? " " : "") + argv[i];

	bool image = settings.folder.empty();
	if (image && geteuid() != 0) {
		std::fprintf(stderr, "bench_scan: a loop-mounted image needs root; give --folder DIR\n");
		return 2;
	}
	if (image)
		CBenchVolume::UsePrivateMounts();
	// The deep trees' files and folders.
	const long DEEP_FILES = 100000 + 60000, DEEP_FOLDERS = 25 * 400 + 10 * 600;
	long inodes = 3 * (settings.files + settings.folders) + DEEP_FILES + DEEP_FOLDERS + 10000;
	std::unique_ptr<CBenchVolume> volume(image
		? new CBenchVolume(settings.imageIn, 8LL * 1024 * 1024 * 1024 + 4096LL * inodes, inodes)
		: new CBenchVolume(settings.folder));
	if (!volume->Ready()) {
		std::fprintf(stderr, "bench_scan: cannot make the %s\n", image ? "image" : "folder");
		return 1;
	}
	const int cores = int(std::thread::hardware_concurrency());
	std::vector<CBenchTree> trees;
	for (CBenchTree::TKind kind : {CBenchTree::CLEAN, CBenchTree::FINDINGS,
			CBenchTree::APPLICATIONS}) {
		std::string root = volume->Root() + "/" + (kind == CBenchTree::CLEAN ? "clean"
			: kind == CBenchTree::FINDINGS ? "findings" : "applications");
		if (!settings.deepOnly)
			trees.emplace_back(root, kind, settings.files, settings.folders);
	}
	trees.emplace_back(volume->Root() + "/deep", 100000, 25, 400, 0);
	trees.emplace_back(volume->Root() + "/long-names", 60000, 10, 600, 25);
	Clock::time_point making = Clock::now();
	for (const CBenchTree& tree : trees) {
		if (!tree.Make(std::max(1, cores - 1))) {
			std::fprintf(stderr, "bench_scan: cannot make the tree %s\n", tree.Root().c_str());
			return 1;
		}
	}
	std::string empty = volume->Root() + "/empty";
	mkdir(empty.c_str(), 0755);
	double makeSeconds = Seconds(making);

	struct utsname kernel;
	uname(&kernel);
	bool getxattrat = AttrSource::UsesGetxattrat();
	std::printf("command: %s\n", command.c_str());
	std::printf("kernel %s, %d cores; the scan reads types with %s\n", kernel.release, cores,
		getxattrat ? "getxattrat (folder, name)" : "lgetxattr (path)");
	std::printf("trees: %ld files in %ld folders each, and the deep trees, on a %s (made in %.1f s)\n",
		settings.files, settings.folders, volume->Kind().c_str(), makeSeconds);
	std::fflush(stdout);

	Window window;
	std::vector<Best> best(trees.size());
	Best checkEmpty;
	TextCost text1, textN;
	CMediaTypeList types;
	types.LoadRegisteredTypes();
	double heapPerFinding = -1;
	for (int round = 0; round < settings.rounds; round++) {
		for (size_t t = 0; t < trees.size(); t++) {
			const std::string& root = trees[t].Root();
			// The other trees' walks may have pushed this one out of the caches:
			// an untimed walk first, so the floor and the scan both meet it warm.
			CFloorWalk::Run(root, settings.threads, getxattrat);
			const bool deep = trees[t].Kind() == CBenchTree::DEEP;
			best[t].Keep(CFloorWalk::Run(root, 1, getxattrat), &best[t].floor1);
			if (!deep)
				best[t].Keep(CFloorWalk::Run(root, 1, false), &best[t].floorPath);
			window.Empty();
			malloc_trim(0);
			size_t heapBefore = HeapInUse();
			ScanResult single = Scan(&window, root, 1);
			if (trees[t].Kind() == CBenchTree::FINDINGS && single.findings > 0) {
				double bytes = double(HeapInUse() - heapBefore) - double(PathBytes(&window));
				heapPerFinding = bytes / double(single.findings);
			}
			best[t].Keep(single, &best[t].scan1);
			best[t].Keep(CFloorWalk::Run(root, settings.threads, getxattrat), &best[t].floorN);
			window.Empty();
			best[t].Keep(Scan(&window, root, settings.threads), &best[t].scanN);
			window.Empty();
			if (trees[t].Kind() == CBenchTree::APPLICATIONS || deep)
				continue;
			best[t].Keep(Check(root, 1, CProgramRun::OUTPUT_NULL), &best[t].check1);
			best[t].Keep(Check(root, settings.threads, CProgramRun::OUTPUT_NULL),
				&best[t].checkN);
			if (trees[t].Kind() == CBenchTree::FINDINGS) {
				best[t].Keep(Check(root, settings.threads, CProgramRun::OUTPUT_PIPE),
					&best[t].checkPipe);
				MeasureText(&types, root, 1, &text1);
				MeasureText(&types, root, settings.threads, &textN);
			}
			if (round == 0)
				best[t].Keep(Getfattr(root), &best[t].getfattr);
		}
		if (!settings.deepOnly)
			checkEmpty.Keep(Check(empty, 1, CProgramRun::OUTPUT_NULL), &checkEmpty.check1);
	}

	std::printf("\n%-52s %8s %8s %8s %8s\n", "", "floor 1", "scan 1", "floor N", "scan N");
	for (size_t t = 0; t < trees.size(); t++) {
		const Best& b = best[t];
		std::printf("%-52s %7.2fs %7.2fs %7.2fs %7.2fs   (N = %d threads)\n",
			trees[t].Name().c_str(), b.floor1.seconds, b.scan1.seconds,
			b.floorN.seconds, b.scanN.seconds, settings.threads);
		std::printf("    scan 1 = %.2f x floor 1, scan N = %.2f x floor N = %.2f x floor 1;"
			" floor by path (lgetxattr) %.2fs\n",
			b.scan1.seconds / b.floor1.seconds, b.scanN.seconds / b.floorN.seconds,
			b.scanN.seconds / b.floor1.seconds, b.floorPath.seconds);
		std::printf("    window thread's longest wait: %.1f ms single-thread, %.1f ms with %d threads\n",
			b.scan1.worstWaitMs, b.scanN.worstWaitMs, settings.threads);
		bool same = b.scan1.files == b.scanN.files && b.scan1.folders == b.scanN.folders
			&& b.scan1.findings == b.scanN.findings && b.scan1.rows == b.scanN.rows;
		std::printf("    counted: %ld files, %ld folders, %ld findings in %ld groups (%ld expected in %ld);"
			" %s between 1 and %d threads\n", b.scan1.files, b.scan1.folders, b.scan1.findings,
			b.scan1.groups, trees[t].ExpectedFindings(), trees[t].ExpectedGroups(),
			same ? "the same" : "DIFFERENT", settings.threads);
	}
	if (heapPerFinding >= 0)
		std::printf("\nmemory: %.0f bytes per finding beyond its path text\n", heapPerFinding);

	std::printf("\nsystem calls per file (perf stat -e raw_syscalls:sys_enter over the whole tree,"
		" the program's start and end taken off):\n");
	std::vector<PerFile> singleCalls;
	for (const CBenchTree& tree : trees) {
		PerFile floor = CallsPerFile(getxattrat ? "floor-getxattrat" : "floor-lgetxattr",
			tree.Root(), tree.Files(), 1, empty);
		PerFile single = CallsPerFile("scan", tree.Root(), tree.Files(), 1, empty);
		singleCalls.push_back(single);
		PerFile parallel = CallsPerFile("scan", tree.Root(), tree.Files(), settings.threads, empty);
		std::printf("    %-52s floor %.2f, scan %.2f (futex %.2f), %d threads %.2f (futex %.2f)\n",
			tree.Name().c_str(), floor.total, single.total, single.futex,
			settings.threads, parallel.total, parallel.futex);
	}

	std::printf("\ntargets of the deep trees:\n");
	const size_t deepest = trees.size() - 2, longest = trees.size() - 1;
	double ratio = best[deepest].scan1.seconds / best[deepest].floor1.seconds;
	std::printf("    %s, 1 thread <= 1.3 x floor:            %.2f  %s\n",
		trees[deepest].Name().c_str(), ratio, Verdict(ratio <= 1.3));
	const PerFile& deepCalls = singleCalls[deepest];
	std::printf("    %s, 1 thread <= 1.5 system calls a file: %.2f  %s\n",
		trees[deepest].Name().c_str(), deepCalls.total, Verdict(deepCalls.total <= 1.5));
	ratio = best[longest].scanN.seconds / best[longest].floorN.seconds;
	std::printf("    %s, %d threads <= 1.5 x floor N (the target is for 15): %.2f  %s\n",
		trees[longest].Name().c_str(), settings.threads, ratio, Verdict(ratio <= 1.5));
	if (settings.deepOnly) {
		std::fflush(stdout);
		return 0;
	}

	const Best& clean = best[0];
	const Best& dirty = best[1];
	std::printf("\nthe command line: %s check --threads 1|N, its whole run, output to /dev/null"
		" (an empty folder: %.3fs)\n", TYPEWARDEN_PROGRAM, checkEmpty.check1.seconds);
	std::printf("%-52s %8s %8s %8s %8s %8s %9s\n", "", "floor 1", "scan 1", "check 1", "scan N",
		"check N", "getfattr");
	// The page's scan leaves the window's start out: the check is set beside
	// it without the program's own start and end.
	const double fixed = checkEmpty.check1.seconds;
	auto walked = [fixed](const CProgramRun::TResult& run) { return run.seconds - fixed; };
	for (size_t t = 0; t < 2; t++) {
		const Best& b = best[t];
		std::printf("%-52s %7.2fs %7.2fs %7.2fs %7.2fs %7.2fs %8.2fs\n",
			trees[t].Name().c_str(), b.floor1.seconds, b.scan1.seconds,
			b.check1.seconds, b.scanN.seconds, b.checkN.seconds, b.getfattr.seconds);
		std::printf("    without the program's start and end: check 1 = %.2f x scan 1, check N ="
			" %.2f x scan N; exit %d and %d\n", walked(b.check1) / b.scan1.seconds,
			walked(b.checkN) / b.scanN.seconds, b.check1.exitCode, b.checkN.exitCode);
	}
	const CProgramRun::TResult& piped = dirty.checkPipe;
	std::printf("the program's text of %ld findings (%d threads) into a drained pipe: %.2fs in all,"
		" %.1f MB; first byte at %.2fs, last at %.2fs\n", dirty.scan1.findings, settings.threads,
		piped.seconds, double(piped.bytes) / 1e6, piped.firstByte, piped.lastByte);
	for (const TextCost* text : {&text1, &textN})
		std::printf("the check's scan here, %2d threads: writing nothing %.2fs, its text into a"
			" drained pipe %.2fs (+%.1f %%)\n", text == &text1 ? 1 : settings.threads,
			text->silent, text->pipe, 100 * text->Share());

	std::printf("\ntargets:\n");
	ratio = clean.scan1.seconds / clean.floor1.seconds;
	std::printf("    single-thread, no findings <= 1.15 x floor:            %.2f  %s\n", ratio,
		Verdict(ratio <= 1.15));
	ratio = dirty.scan1.seconds / dirty.floor1.seconds;
	std::printf("    every file a finding, window painting <= 2 x floor:   %.2f  %s\n", ratio,
		Verdict(ratio <= 2));
	std::printf("    window thread never waits more than 16 ms:             %.1f ms  %s\n",
		dirty.scan1.worstWaitMs, Verdict(dirty.scan1.worstWaitMs <= 16));
	ratio = clean.scanN.seconds / clean.floor1.seconds;
	std::printf("    %d threads, no findings <= 0.25 x single-thread floor:  %.2f  %s\n",
		settings.threads, ratio, Verdict(ratio <= 0.25));
	ratio = std::max({walked(clean.check1) / clean.scan1.seconds,
		walked(dirty.check1) / dirty.scan1.seconds, walked(clean.checkN) / clean.scanN.seconds,
		walked(dirty.checkN) / dirty.scanN.seconds});
	std::printf("    check takes no longer than the page's scan (worst):   %.2f  %s\n", ratio,
		Verdict(ratio <= 1));
	for (const TextCost* text : {&text1, &textN})
		std::printf("    text of %ld findings adds under 10 %% (%d threads):  %.1f %%  %s\n",
			dirty.scan1.findings, text == &text1 ? 1 : settings.threads, 100 * text->Share(),
			Verdict(text->Share() < 0.10));
	if (heapPerFinding >= 0)
		std::printf("    memory <= 150 bytes per finding beyond the path:       %.0f  %s\n",
			heapPerFinding, Verdict(heapPerFinding <= 150));
	std::fflush(stdout);
	return 0;
}
