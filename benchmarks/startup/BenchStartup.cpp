// Start-up to the first window: the real program from the start of its
// process to the first paint of its window, against a trivial Qt program
// that shows one empty window of the same size (and, for what text costs,
// the same window with a line of text in it). Each is started again and
// again, in turn, with a fresh settings folder; the medians are compared.
// Run it from a Release build, offscreen or on a display:
//   cmake --build build-release --target bench_startup
//   build-release/benchmarks/startup/bench_startup [runs]
//   xvfb-run -a build-release/benchmarks/startup/bench_startup [runs]
#include <fcntl.h>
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

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include "app/CApplication.h"
#include "benchmarks/common/OwnChild.h"

namespace {

typedef std::chrono::steady_clock Clock;

// Ends the process at the first paint of a window's widgets: what comes
// after is no longer start-up. (The program's window itself is not painted:
// its opaque views cover it.)
class FirstPaint : public QObject {
public:
	bool eventFilter(QObject* object, QEvent* event) override
	{
		if (event->type() == QEvent::Paint && object->isWidgetType())
			_exit(0);
		return false;
	}
};

int Trivial(int argc, char** argv, bool withText)
{
	QApplication qt(argc, argv);
	FirstPaint filter;
	qt.installEventFilter(&filter);
	QWidget window;
	window.setGeometry(30, 30, 501, 421);
	if (withText)
		new QLabel("Check for illegal MIME Types", &window);
	window.show();
	return qt.exec();
}

int Program()
{
	GApp = new CApplication();
	FirstPaint filter;
	QCoreApplication::instance()->installEventFilter(&filter);
	GApp->Run();
	return 1;
}

// Starts this program in a mode, with a settings and runtime folder of its
// own; the seconds to its end, -1 when it failed.
double Start(const char* self, const char* mode)
{
	QTemporaryDir home;
	const std::string path = home.path().toStdString();
	std::vector<std::string> environment = fresh_home_environment(path);
	std::vector<char*> envp = spawn_list(environment);
	std::string program = self;
	std::string argument = mode;
	char* argv[] = {program.data(), argument.data(), nullptr};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	const Clock::time_point start = Clock::now();
	pid_t pid = -1;
	const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, envp.data());
	posix_spawn_file_actions_destroy(&actions);
	int status = 0;
	if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)
		|| WEXITSTATUS(status) != 0)
		return -1;
	return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values.empty() ? -1 : values[values.size() / 2];
}

}

int main(int argc, char** argv)
{
	if (argc > 1 && std::strcmp(argv[1], "--trivial") == 0)
		return Trivial(argc, argv, false);
	if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
		return Trivial(argc, argv, true);
	if (argc > 1 && std::strcmp(argv[1], "--program") == 0)
		return Program();

	use_display_or_offscreen();
	const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
	const std::string own = own_path();
	if (own.empty())
		return 1;
	const char* self = own.c_str();
	// One round first, not counted: the files they load are then read from
	// the cache alike. Each round begins with another of the three, so that
	// none gains or loses by its place after the others.
	const char* const modes[] = {"--trivial", "--text", "--program"};
	std::vector<double> times[3];
	for (int run = -1; run < runs; run++) {
		for (int turn = 0; turn < 3; turn++) {
			const int mode = (run + 1 + turn) % 3;
			const double seconds = Start(self, modes[mode]);
			if (seconds < 0) {
				std::fprintf(stderr, "a start failed (%s)\n", modes[mode]);
				return 1;
			}
			if (run >= 0)
				times[mode].push_back(seconds);
		}
	}
	const double trivialMedian = Median(times[0]);
	const double textMedian = Median(times[1]);
	const double programMedian = Median(times[2]);
	std::printf("platform %s, %d starts each, medians\n", getenv("QT_QPA_PLATFORM"), runs);
	std::printf("trivial Qt window: %.1f ms to its first paint\n", trivialMedian * 1000);
	std::printf("the same with a line of text: %.1f ms = %.2f x\n", textMedian * 1000,
		textMedian / trivialMedian);
	std::printf("Typewarden:        %.1f ms to the first paint of its window = %.2f x the trivial "
		"window (goal: at most 1.3 x)\n", programMedian * 1000, programMedian / trivialMedian);
	return 0;
}
