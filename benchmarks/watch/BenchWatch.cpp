// The live guard as its users run it: the real program, "typewarden watch
// --format json", on a loop-mounted ext4 image in a mount namespace of the
// benchmark's own, with both mechanisms: fanotify (as root) and inotify
// (under setpriv, without CAP_SYS_ADMIN). For each it measures
//  - latency: a writer makes 1,000 wrongly typed files a second (each
//    created, typed with fsetxattr and closed) for ten seconds; from each
//    close to its verdict on the guard's standard output, p50 and p99
//    (target p99 <= 50 ms);
//  - a burst: 8 writer threads make 100,000 files as fast as they can, each
//    in folders of its own that it makes as it goes, 10 % of them wrongly
//    typed; every wrong file must be told exactly once and no right one at
//    all (target: none missed, none twice);
//  - idle: the guard's CPU time and its wake-ups (context switches) over five
//    seconds without an event (target: 0);
//  - start and memory: a tree of 10,000 folders watched, from the start of
//    the process to its "watching" line (target: within 1 s), and its memory
//    (RSS) against that of a guard of one folder, per folder (inotify's
//    target: 200 bytes beyond the folder's name).
// Run it as root from a Release build:
//   cmake --build build-release --target bench_watch
//   build-release/benchmarks/watch/bench_watch [image folder]
//
// Figures on the development machine (15 cores shared by other builds, load
// 16 to 28; kernel 7.3; Release build), fanotify / inotify:
//   latency at 1,000 files/s: p50 0.08 / 0.10 ms, p99 1.75 / 0.36 ms, longest
//     11.8 / 4.4 ms, none without a verdict;
//   burst of 100,000 files by 8 writers in 1.8 s: 0 missed, 0 told twice, 0
//     right ones told; the last verdict 2.2 / 3.0 s after the start;
//   idle for 5 s: 0 CPU ticks, 0 wake-ups;
//   10,000 folders watched 20 / 162 ms after the process started; inotify's
//     memory 106 bytes a folder, names included (fanotify: none).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "benchmarks/common/CBenchVolume.h"

namespace {

typedef std::chrono::steady_clock Clock;

const char* const PROGRAM = TW_BINARY_DIR "/bin/typewarden";
const char* const WRONG = "text/bench-wrong";
const char* const RIGHT = "text/plain";

double Milliseconds(Clock::duration duration)
{
	return std::chrono::duration<double, std::milli>(duration).count();
}

// The guard, its output read on a thread of its own, each line stamped as it comes.
class Guard {
public:
	Guard(bool inotify, const std::string& tree)
	{
		std::vector<std::string> args;
		if (inotify)
			args = {"/usr/bin/setpriv", "--bounding-set=-sys_admin", PROGRAM};
		else
			args = {PROGRAM};
		for (const char* word : {"watch", "--format", "json"})
			args.push_back(word);
		args.push_back(tree);
		std::vector<char*> argv;
		for (std::string& arg : args)
			argv.push_back(arg.data());
		argv.push_back(nullptr);
		int out[2], err[2];
		if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
			return;
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, out[1], 1);
		posix_spawn_file_actions_adddup2(&actions, err[1], 2);
		mStart = Clock::now();
		if (posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
			mPid = -1;
		posix_spawn_file_actions_destroy(&actions);
		close(out[1]);
		close(err[1]);
		mReader = std::thread([this, out0 = out[0], err0 = err[0]] { Read(out0, err0); });
	}
	~Guard()
	{
		if (mPid > 0) {
			kill(mPid, SIGTERM);
			int status;
			waitpid(mPid, &status, 0);
		}
		mReader.join();
	}

	pid_t Pid() const { return mPid; }
	Clock::time_point Started() const { return mStart; }
	// When the guard said it watches; waits up to a minute.
	bool WaitWatching(Clock::time_point* when)
	{
		for (int i = 0; i < 60000; i++) {
			{
				std::lock_guard<std::mutex> guard(mLock);
				if (mWatching != Clock::time_point()) {
					*when = mWatching;
					return true;
				}
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return false;
	}
	// Waits until nothing has come for the time (and at most ten minutes).
	void WaitQuiet(std::chrono::milliseconds quiet)
	{
		const auto end = Clock::now() + std::chrono::minutes(10);
		while (Clock::now() < end) {
			{
				std::lock_guard<std::mutex> guard(mLock);
				if (Clock::now() - mLast > quiet)
					return;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
	}
	// The paths told and when each was first told, how many times each.
	std::unordered_map<std::string, std::pair<Clock::time_point, int>> Told()
	{
		std::lock_guard<std::mutex> guard(mLock);
		return mTold;
	}
	std::string Errors()
	{
		std::lock_guard<std::mutex> guard(mLock);
		return mErrors;
	}

private:
	void Read(int out, int err)
	{
		std::string lines[2];
		pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
		int open = 2;
		char block[65536];
		while (open > 0 && poll(fds, 2, -1) > 0) {
			const Clock::time_point now = Clock::now();
			for (int i = 0; i < 2; i++) {
				if (fds[i].fd < 0 || fds[i].revents == 0)
					continue;
				ssize_t got = read(fds[i].fd, block, sizeof(block));
				if (got <= 0) {
					close(fds[i].fd);
					fds[i].fd = -1;
					open--;
					continue;
				}
				lines[i].append(block, size_t(got));
				for (size_t end; (end = lines[i].find('\n')) != std::string::npos;) {
					Line(i == 0, lines[i].substr(0, end), now);
					lines[i].erase(0, end + 1);
				}
			}
		}
	}
	void Line(bool out, const std::string& line, Clock::time_point now)
	{
		std::lock_guard<std::mutex> guard(mLock);
		mLast = now;
		if (!out) {
			if (line.find("watching ") != std::string::npos && mWatching == Clock::time_point())
				mWatching = now;
			mErrors += line + "\n";
			return;
		}
		const size_t at = line.find("\"path\":\"");
		if (at == std::string::npos)
			return;
		const size_t start = at + 8;
		const std::string path = line.substr(start, line.find('"', start) - start);
		auto [entry, fresh] = mTold.try_emplace(path, now, 0);
		entry->second.second++;
	}

	pid_t mPid = -1;
	Clock::time_point mStart;
	std::thread mReader;
	std::mutex mLock;
	Clock::time_point mWatching;
	Clock::time_point mLast = Clock::now();
	std::unordered_map<std::string, std::pair<Clock::time_point, int>> mTold;
	std::string mErrors;
};

// A file made as a downloader makes one: created, its type set, closed.
bool MakeFile(const std::string& path, const char* type)
{
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0)
		return false;
	bool typed = fsetxattr(fd, "user.mime_type", type, std::strlen(type), 0) == 0;
	return close(fd) == 0 && typed;
}

void Latency(bool inotify, const std::string& root)
{
	const std::string tree = root + "/latency";
	mkdir(tree.c_str(), 0755);
	Guard guard(inotify, tree);
	Clock::time_point watching;
	if (!guard.WaitWatching(&watching)) {
		std::printf("  latency: the guard did not start: %s\n", guard.Errors().c_str());
		return;
	}
	const int files = 10000;
	std::vector<std::pair<std::string, Clock::time_point>> closed;
	closed.reserve(files);
	const Clock::time_point start = Clock::now();
	for (int i = 0; i < files; i++) {
		std::this_thread::sleep_until(start + std::chrono::microseconds(1000 * i));
		std::string path = tree + "/f" + std::to_string(i);
		MakeFile(path, WRONG);
		closed.emplace_back(std::move(path), Clock::now());
	}
	guard.WaitQuiet(std::chrono::milliseconds(1000));
	const auto told = guard.Told();
	std::vector<double> latencies;
	int missing = 0;
	for (const auto& [path, when] : closed) {
		auto found = told.find(path);
		if (found == told.end())
			missing++;
		else
			latencies.push_back(Milliseconds(found->second.first - when));
	}
	std::sort(latencies.begin(), latencies.end());
	auto at = [&](double share) {
		return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1,
			size_t(share * double(latencies.size())))];
	};
	std::printf("  latency at 1,000 files/s (%d files in %.1f s): p50 %.2f ms, p99 %.2f ms, "
		"max %.2f ms, %d without a verdict\n", files,
		std::chrono::duration<double>(closed.back().second - start).count(), at(0.5), at(0.99),
		latencies.empty() ? 0.0 : latencies.back(), missing);
}

void Burst(bool inotify, const std::string& root)
{
	const std::string tree = root + "/burst";
	mkdir(tree.c_str(), 0755);
	Guard guard(inotify, tree);
	Clock::time_point watching;
	if (!guard.WaitWatching(&watching)) {
		std::printf("  burst: the guard did not start: %s\n", guard.Errors().c_str());
		return;
	}
	const int writers = 8, each = 12500, perFolder = 250;
	std::vector<std::thread> threads;
	const Clock::time_point start = Clock::now();
	for (int w = 0; w < writers; w++) {
		threads.emplace_back([&, w] {
			const std::string mine = tree + "/w" + std::to_string(w);
			mkdir(mine.c_str(), 0755);
			std::string folder;
			for (int i = 0; i < each; i++) {
				if (i % perFolder == 0) {
					folder = mine + "/d" + std::to_string(i / perFolder);
					mkdir(folder.c_str(), 0755);
				}
				MakeFile(folder + "/f" + std::to_string(i), i % 10 == 0 ? WRONG : RIGHT);
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	const double writing = std::chrono::duration<double>(Clock::now() - start).count();
	guard.WaitQuiet(std::chrono::milliseconds(3000));
	const auto told = guard.Told();
	long missed = 0, twice = 0, rightTold = 0;
	Clock::time_point last = start;
	for (int w = 0; w < writers; w++) {
		for (int i = 0; i < each; i++) {
			const std::string path = tree + "/w" + std::to_string(w) + "/d"
				+ std::to_string(i / perFolder) + "/f" + std::to_string(i);
			auto found = told.find(path);
			if (i % 10 != 0) {
				rightTold += found != told.end();
				continue;
			}
			if (found == told.end())
				missed++;
			else {
				twice += found->second.second > 1;
				last = std::max(last, found->second.first);
			}
		}
	}
	const std::string errors = guard.Errors();
	std::printf("  burst of %d files by %d writers in %.2f s (%d wrong): %ld missed, %ld told "
		"more than once, %ld right ones told; the last verdict %.2f s after the start%s\n",
		writers * each, writers, writing, writers * each / 10, missed, twice, rightTold,
		std::chrono::duration<double>(last - start).count(),
		errors.find("events were lost") != std::string::npos ? " (events were lost: checked "
		"again)" : "");
}

// CPU ticks (user and system) of a process, and the context switches of all
// its threads.
std::pair<long, long> Activity(pid_t pid)
{
	const std::string process = "/proc/" + std::to_string(pid);
	std::ifstream stat(process + "/stat");
	std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
	std::istringstream fields(text.substr(text.rfind(')') + 2));
	std::string field;
	long ticks = 0;
	for (int i = 3; i <= 15 && fields >> field; i++) {
		if (i == 14 || i == 15)
			ticks += std::stol(field);
	}
	long switches = 0;
	for (const auto& task : std::filesystem::directory_iterator(process + "/task")) {
		std::ifstream status(task.path() / "status");
		for (std::string line; std::getline(status, line);) {
			if (line.find("ctxt_switches:") != std::string::npos)
				switches += std::stol(line.substr(line.find(':') + 1));
		}
	}
	return {ticks, switches};
}

long RssKiB(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	for (std::string line; std::getline(status, line);) {
		if (line.rfind("VmRSS:", 0) == 0)
			return std::stol(line.substr(6));
	}
	return 0;
}

void StartAndIdle(bool inotify, const std::string& root)
{
	const std::string small = root + "/one", big = root + "/folders";
	mkdir(small.c_str(), 0755);
	if (mkdir(big.c_str(), 0755) == 0) {
		for (int i = 0; i < 100; i++) {
			const std::string top = big + "/" + std::to_string(i);
			mkdir(top.c_str(), 0755);
			for (int j = 0; j < 99; j++)
				mkdir((top + "/folder-" + std::to_string(j)).c_str(), 0755);
		}
	}
	long smallRss = 0;
	{
		Guard guard(inotify, small);
		Clock::time_point watching;
		if (guard.WaitWatching(&watching)) {
			std::this_thread::sleep_for(std::chrono::milliseconds(300));
			smallRss = RssKiB(guard.Pid());
		}
	}
	Guard guard(inotify, big);
	Clock::time_point watching;
	if (!guard.WaitWatching(&watching)) {
		std::printf("  start: the guard did not start: %s\n", guard.Errors().c_str());
		return;
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	const long bigRss = RssKiB(guard.Pid());
	const auto before = Activity(guard.Pid());
	std::this_thread::sleep_for(std::chrono::seconds(5));
	const auto after = Activity(guard.Pid());
	std::printf("  10,000 folders watched %.0f ms after the process started (%s)\n",
		Milliseconds(watching - guard.Started()), guard.Errors().substr(0,
		guard.Errors().find('\n')).c_str());
	std::printf("  memory: %ld KiB with 10,000 folders, %ld KiB with one: %.0f bytes a folder "
		"(names of 1 to 9 characters)\n", bigRss, smallRss,
		double(bigRss - smallRss) * 1024.0 / 10000.0);
	std::printf("  idle for 5 s: %ld CPU ticks, %ld wake-ups\n", after.first - before.first,
		after.second - before.second);
}

}

int main(int argc, char** argv)
{
	if (geteuid() != 0) {
		std::fprintf(stderr, "bench_watch: run it as root (it mounts an image and uses "
			"fanotify)\n");
		return 1;
	}
	CBenchVolume::UsePrivateMounts();
	const std::string parent = argc > 1 ? argv[1] : "/tmp";
	for (bool inotify : {false, true}) {
		CBenchVolume volume(parent, 2LL << 30, 400000);
		if (!volume.Ready()) {
			std::fprintf(stderr, "bench_watch: cannot make a volume in %s\n", parent.c_str());
			return 1;
		}
		std::printf("%s (%s):\n", inotify ? "inotify" : "fanotify", volume.Kind().c_str());
		std::fflush(stdout);
		StartAndIdle(inotify, volume.Root());
		std::fflush(stdout);
		Latency(inotify, volume.Root());
		std::fflush(stdout);
		Burst(inotify, volume.Root());
		std::fflush(stdout);
	}
	return 0;
}
