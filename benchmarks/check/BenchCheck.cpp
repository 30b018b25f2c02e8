// The real program's check of a volume where every file is a finding, from
// the click on "Check for illegal MIME Types" to the end of the run, in the
// program's own event loop on the offscreen platform. The volume is a
// loop-mounted ext4 image in a mount namespace of the benchmark's own, made
// by the benchmark and removed afterwards: 1,000,000 files in 10,000
// folders, in 11 groups (10 unregistered types and files without a type).
// The check runs twice (or as often as asked); the figures of each: its time, the longest stall of
// the window thread (a tick every 2 ms that comes late) with the time that
// thread waited for a processor, and the memory (RSS) at its end and once
// the memory it freed went back.
// Run it as root from a Release build:
//   cmake --build build-release --target bench_check
//   build-release/benchmarks/check/bench_check [files] [image folder] [checks]
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include "app/CApplication.h"
#include "app/CWin.h"
#include "benchmarks/common/CBenchApp.h"
#include "benchmarks/common/CBenchVolume.h"
#include "checker/CTabIllegal.h"
#include "checker/CVolumeItem.h"
#include "findings/CListView.h"
#include "platform/interface/BButton.h"
#include "tabs/CTabView.h"
#include "tests/common/CTabIllegalProbe.h"

namespace {

typedef std::chrono::steady_clock Clock;

constexpr long FOLDERS = 10000;
constexpr int TYPES = 10;
const char* const IDLE_LABEL = "Check for illegal MIME Types";
constexpr double SETTLE_SECONDS = 2;

double Seconds(Clock::time_point since)
{
	return std::chrono::duration<double>(Clock::now() - since).count();
}

// Files spread evenly over 100 folders of 99 subfolders each; file i has
// the type text/bench-(i mod 11), or none for the eleventh.
void MakeTree(const std::string& root, long files)
{
	std::vector<int> folders;
	const long tops = 100;
	for (long top = 0; top < tops; top++) {
		const std::string topPath = root + "/folder-" + std::to_string(top);
		mkdir(topPath.c_str(), 0755);
		folders.push_back(open(topPath.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
		for (long sub = 1; sub < FOLDERS / tops; sub++) {
			const std::string subPath = topPath + "/sub-" + std::to_string(sub);
			mkdir(subPath.c_str(), 0755);
			folders.push_back(open(subPath.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
		}
	}
	std::vector<std::string> types;
	for (int type = 0; type < TYPES; type++)
		types.push_back("text/bench-" + std::to_string(type));
	for (long i = 0; i < files; i++) {
		const std::string name = "document-" + std::to_string(i) + ".txt";
		int fd = openat(folders[i % folders.size()], name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC,
			0644);
		if (fd < 0)
			continue;
		const int type = int(i % (TYPES + 1));
		if (type < TYPES)
			fsetxattr(fd, "user.mime_type", types[type].c_str(), types[type].size(), 0);
		close(fd);
	}
	for (int fd : folders)
		close(fd);
	sync();
}

long ResidentKiB()
{
	std::ifstream status("/proc/self/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.rfind("VmRSS:", 0) == 0)
			return std::atol(line.c_str() + 6);
	}
	return -1;
}

// The nanoseconds this thread has waited for a processor, runnable but not
// running (what a busy machine adds to the window thread's stalls).
long long RunQueueNs()
{
	std::ifstream stat("/proc/thread-self/schedstat");
	long long running = 0, waiting = 0;
	stat >> running >> waiting;
	return waiting;
}

struct CheckRun {
	double seconds = 0;
	double longestStallMs = 0;
	double stallAt = 0;
	double stallQueuedMs = 0;
	long residentKiB = 0;
	long settledKiB = 0;
	double runQueueMs = 0;
	int32 findings = 0;
	int32 groups = 0;
};

// Drives the program from its own event loop: waits for the window and the
// volume, clicks the button, and waits for the end of each run.
class Driver {
public:
	Driver(dev_t device, int runs) : mDevice(device), mRuns(runs)
	{
		QObject::connect(&mPoll, &QTimer::timeout, [this] { Poll(); });
		mPoll.start(10);
		// The window thread's stalls: a tick every 2 ms that comes late.
		QObject::connect(&mTick, &QTimer::timeout, [this] { Tick(); });
	}

	std::vector<CheckRun> results;
	bool failed = false;

private:
	void Poll()
	{
		if (mPage == nullptr && !FindPage())
			return;
		if (mSettling) {
			// What the run leaves once its freed memory went back.
			if (Seconds(mEnd) < SETTLE_SECONDS)
				return;
			results.back().settledKiB = ResidentKiB();
			mSettling = false;
		}
		if (!mRunning) {
			if (int(results.size()) == mRuns) {
				mPoll.stop();
				mWin->PostMessage(B_QUIT_REQUESTED);
				return;
			}
			Click();
			return;
		}
		mWin->Lock();
		const bool ended = !mPage->ThreadRuns()
			&& std::strcmp(CTabIllegalProbe::Button(mPage)->Label(), IDLE_LABEL) == 0;
		mWin->Unlock();
		if (!ended)
			return;
		CheckRun run;
		run.seconds = Seconds(mStart);
		mEnd = Clock::now();
		mTick.stop();
		run.runQueueMs = (RunQueueNs() - mRunQueueAtStart) / 1e6;
		run.longestStallMs = mLongestStall;
		run.stallAt = mStallAt;
		run.stallQueuedMs = mStallQueuedMs;
		run.residentKiB = ResidentKiB();
		run.findings = CTabIllegalProbe::Findings(mPage);
		run.groups = CTabIllegalProbe::List(mPage)->TypeCount();
		results.push_back(run);
		mRunning = false;
		mSettling = true;
	}

	bool FindPage()
	{
		if (be_app->CountWindows() == 0)
			return false;
		mWin = dynamic_cast<CWin*>(be_app->WindowAt(0));
		if (mWin == nullptr || !mWin->Lock())
			return false;
		CTabIllegal* page = dynamic_cast<CTabIllegal*>(mWin->TabView()->ViewForTab(0));
		CVolumeItem* ours = nullptr;
		for (int32 i = 0; page != nullptr && i < CTabIllegalProbe::VolumeList(page)->CountItems(); i++) {
			CVolumeItem* box = static_cast<CVolumeItem*>(CTabIllegalProbe::VolumeList(page)->ItemAt(i));
			if (dev_t(box->Device()) == mDevice)
				ours = box;
			else
				box->SetValue(B_CONTROL_OFF);
		}
		if (ours != nullptr) {
			ours->SetValue(B_CONTROL_ON);
			mPage = page;
		}
		mWin->Unlock();
		return mPage != nullptr;
	}

	void Click()
	{
		mWin->Lock();
		mLongestStall = 0;
		mLastTick = Clock::now();
		mLastQueued = RunQueueNs();
		mTick.start(2);
		mRunQueueAtStart = RunQueueNs();
		mStart = Clock::now();
		CTabIllegalProbe::Button(mPage)->Invoke();
		mWin->Unlock();
		mRunning = true;
	}

	void Tick()
	{
		const Clock::time_point now = Clock::now();
		const long long queued = RunQueueNs();
		const double gap = std::chrono::duration<double, std::milli>(now - mLastTick).count() - 2;
		if (gap > mLongestStall) {
			mLongestStall = gap;
			mStallAt = std::chrono::duration<double>(now - mStart).count();
			mStallQueuedMs = (queued - mLastQueued) / 1e6;
		}
		mLastTick = now;
		mLastQueued = queued;
	}

	dev_t mDevice;
	int mRuns;
	CWin* mWin = nullptr;
	CTabIllegal* mPage = nullptr;
	bool mRunning = false;
	bool mSettling = false;
	Clock::time_point mEnd;
	long long mRunQueueAtStart = 0;
	QTimer mPoll;
	QTimer mTick;
	Clock::time_point mStart;
	Clock::time_point mLastTick;
	double mLongestStall = 0;
	double mStallAt = 0;
	double mStallQueuedMs = 0;
	long long mLastQueued = 0;
};

}

int main(int argc, char** argv)
{
	const long files = argc > 1 ? std::atol(argv[1]) : 1000000;
	const std::string base = argc > 2 ? argv[2] : "/var/tmp";
	// More checks of the one volume: the stalls of a shared machine vary.
	const int checks = argc > 3 ? std::max(2, std::atoi(argv[3])) : 2;
	if (geteuid() != 0) {
		std::fprintf(stderr, "bench_check mounts its volume: run it as root\n");
		return 1;
	}
	std::vector<CheckRun> results;
	double making = 0;
	CBenchVolume::UsePrivateMounts();
	{
		// Room for the files' inodes and a spare tenth.
		CBenchVolume volume(base, 3LL << 30, files + files / 10 + 20000);
		if (!volume.Ready()) {
			std::fprintf(stderr, "cannot make or mount the volume under %s\n", base.c_str());
			return 1;
		}
		std::printf("making %ld files in %ld folders on a loop-mounted ext4 image ...\n", files,
			FOLDERS);
		std::fflush(stdout);
		Clock::time_point start = Clock::now();
		MakeTree(volume.Root(), files);
		making = Seconds(start);
		// Warm cache, as for a second look at a volume.
		CBenchVolume::RunTool({"find", volume.Root(), "-type", "f"});

		CBenchApp program;
		Driver driver(volume.Device(), checks);
		GApp->Run();
		results = driver.results;
	}

	std::printf("volume made in %.1f s\n", making);
	for (size_t i = 0; i < results.size(); i++) {
		const CheckRun& run = results[i];
		std::printf("check %zu: %.2f s from the click to the end (goal: under 10 s), %ld findings "
			"in %ld groups\n", i + 1, run.seconds, long(run.findings), long(run.groups));
		std::printf("  window thread stalled at most %.1f ms, %.2f s after the click, %.1f ms of it "
			"waiting for a processor (goal: at most 16 ms); %.0f ms in all waiting for a processor\n",
			run.longestStallMs, run.stallAt, run.stallQueuedMs, run.runQueueMs);
		std::printf("  RSS %.0f MiB at the end, %.0f MiB %.0f s later\n", run.residentKiB / 1024.0,
			run.settledKiB / 1024.0, SETTLE_SECONDS);
	}
	if (results.size() >= 2) {
		std::printf("RSS after the second check: %.2f x the first at the end, %.2f x %.0f s later "
			"(goal: at most 1.10 x)\n", double(results[1].residentKiB) / double(results[0].residentKiB),
			double(results[1].settledKiB) / double(results[0].settledKiB), SETTLE_SECONDS);
	}
	return int(results.size()) == checks ? 0 : 1;
}
