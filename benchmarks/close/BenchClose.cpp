// Closing with a full findings list: the real program with 1,000,000
// findings (1,000 types of 1,000 files each) is asked to end as a logout
// asks it (SIGTERM, which runs the window's close sequence); the time from
// the request to the end of its process is measured, and its settings file
// must have been written. Goal: at most 300 ms.
// Run it from a Release build, offscreen or on a display:
//   cmake --build build-release --target bench_close
//   build-release/benchmarks/close/bench_close [runs]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "app/CApplication.h"
#include "benchmarks/common/OwnChild.h"
#include "app/CWin.h"
#include "checker/CTabIllegal.h"
#include "findings/CListView.h"
#include "tabs/CTabView.h"
#include "tests/common/CTabIllegalProbe.h"

namespace {

typedef std::chrono::steady_clock Clock;

constexpr int TYPES = 1000;
constexpr int FILES_PER_TYPE = 1000;
// The child tells the parent on this descriptor that its list is full.
constexpr int READY_FD = 3;

// Fills the checker's list once the window is there, then says so.
void FillWhenShown(QTimer* poll)
{
	if (be_app->CountWindows() == 0)
		return;
	auto* win = dynamic_cast<CWin*>(be_app->WindowAt(0));
	if (win == nullptr)
		return;
	poll->stop();
	std::vector<std::string> types, paths;
	for (int type = 0; type < TYPES; type++)
		types.push_back("application/x-bench-" + std::to_string(type));
	for (int file = 0; file < FILES_PER_TYPE; file++)
		paths.push_back("/data/bench/some/folder/file-" + std::to_string(file) + ".dat");
	std::vector<CListView::Finding> findings;
	findings.reserve(size_t(TYPES) * FILES_PER_TYPE);
	for (const std::string& type : types)
		for (const std::string& path : paths)
			findings.push_back({CListItem::eFile, type.c_str(), path.c_str(), nullptr});
	win->Lock();
	auto* checker = dynamic_cast<CTabIllegal*>(win->TabView()->TabAt(0)->View());
	CTabIllegalProbe::List(checker)->AddListItems(findings);
	win->Unlock();
	// Drawn once full, as the user sees it before closing.
	QTimer::singleShot(200, [] {
		const char byte = 1;
		if (write(READY_FD, &byte, 1) != 1)
			_exit(3);
	});
}

int Program()
{
	GApp = new CApplication();
	QTimer poll;
	QObject::connect(&poll, &QTimer::timeout, [&poll] { FillWhenShown(&poll); });
	poll.start(20);
	GApp->Run();
	delete GApp;
	GApp = nullptr;
	return 0;
}

// One run: the seconds from the close request to the end of the process,
// -1 when it failed or left no settings file.
double Run(const char* self)
{
	QTemporaryDir home;
	const std::string path = home.path().toStdString();
	std::vector<std::string> environment = fresh_home_environment(path);
	std::vector<char*> envp = spawn_list(environment);
	int ready[2];
	if (pipe(ready) != 0)
		return -1;
	std::string program = self;
	std::string mode = "--program";
	char* argv[] = {program.data(), mode.data(), nullptr};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_adddup2(&actions, ready[1], READY_FD);
	pid_t pid = -1;
	const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, envp.data());
	posix_spawn_file_actions_destroy(&actions);
	close(ready[1]);
	char byte = 0;
	const bool full = spawned == 0 && read(ready[0], &byte, 1) == 1;
	close(ready[0]);
	if (!full) {
		if (spawned == 0) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
		return -1;
	}
	const Clock::time_point start = Clock::now();
	kill(pid, SIGTERM);
	int status = 0;
	const bool ended = waitpid(pid, &status, 0) == pid;
	const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
	if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0
		|| !QFile::exists(QString::fromStdString(path) + "/.config/Typewarden/Settings"))
		return -1;
	return seconds;
}

}

int main(int argc, char** argv)
{
	if (argc > 1 && std::strcmp(argv[1], "--program") == 0)
		return Program();

	use_display_or_offscreen();
	const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
	const std::string own = own_path();
	if (own.empty())
		return 1;
	const char* self = own.c_str();
	std::vector<double> times;
	for (int run = 0; run < runs; run++) {
		const double seconds = Run(self);
		if (seconds < 0) {
			std::fprintf(stderr, "a run failed (no end, a failure or no settings file)\n");
			return 1;
		}
		times.push_back(seconds);
	}
	std::sort(times.begin(), times.end());
	std::printf("platform %s, %d runs, %d findings listed\n", getenv("QT_QPA_PLATFORM"), runs,
		TYPES * FILES_PER_TYPE);
	std::printf("close request to the end of the process: median %.1f ms, longest %.1f ms "
		"(goal: at most 300 ms), settings written\n", times[times.size() / 2] * 1000,
		times.back() * 1000);
	return 0;
}
