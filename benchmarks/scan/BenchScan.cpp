// The checker's scan against the floor of its work. A tree of files in
// folders (made once, kept for later runs) is walked by a minimal walker that
// lists each folder and reads each file's user.mime_type once, then by the
// scan's own worker code, driven headless while this thread plays the window
// thread: once with every type registered (no findings) and once against an
// empty registered list (every file a finding, all in one group). Prints the
// times, the reference tools on the same tree, the bytes the findings list
// holds per finding beyond its path text, and the longest time the window
// thread waited in one go. Run it from a Release build:
//   cmake --build build --target bench_scan
//   build/benchmarks/scan/bench_scan [folder] [files] [folders]
// The folder must be on a local file system that keeps user extended
// attributes (default /var/tmp/typewarden-scan-tree, 1000000 files in 10000
// folders).
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include "app/CApplication.h"
#include "app/CWin.h"
#include "checker/CTabIllegal.h"
#include "common/Constants.h"
#include "findings/CListItem.h"
#include "findings/CListView.h"
#include "platform/app/BApplication.h"
#include "platform/interface/BCheckBox.h"
#include "platform/storage/BEntry.h"
#include "registry/CMediaTypeList.h"
#include "settings/CPrefs.h"

namespace {

typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point since)
{
	return std::chrono::duration<double>(Clock::now() - since).count();
}

// Top folders, each with its subfolders, the files spread evenly over all.
void MakeTree(const std::string& root, long files, long folders)
{
	std::string marker = root + ".complete";
	if (access(marker.c_str(), F_OK) == 0)
		return;
	std::printf("making %ld files in %ld folders under %s ...\n", files, folders, root.c_str());
	std::fflush(stdout);
	mkdir(root.c_str(), 0755);
	long tops = 100 < folders ? 100 : folders;
	long subs = folders / tops - 1;
	std::vector<std::string> all;
	for (long t = 0; t < tops; t++) {
		std::string top = root + "/folder-" + std::to_string(t);
		mkdir(top.c_str(), 0755);
		all.push_back(top);
		for (long s = 0; s < subs; s++) {
			std::string sub = top + "/sub-" + std::to_string(s);
			mkdir(sub.c_str(), 0755);
			all.push_back(sub);
		}
	}
	for (long i = 0; i < files; i++) {
		std::string path = all[i % all.size()] + "/document-" + std::to_string(i) + ".txt";
		int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
		if (fd < 0)
			continue;
		fsetxattr(fd, "user.mime_type", "text/plain", 10, 0);
		close(fd);
	}
	close(open(marker.c_str(), O_CREAT | O_WRONLY, 0644));
}

// The floor: list every folder, read each regular file's type once.
long MinimalWalk(const std::string& root)
{
	long files = 0;
	std::vector<std::string> folders{root};
	char type[256];
	while (!folders.empty()) {
		std::string folder = folders.back();
		folders.pop_back();
		DIR* dir = opendir(folder.c_str());
		if (dir == nullptr)
			continue;
		while (struct dirent* entry = readdir(dir)) {
			if (entry->d_name[0] == '.' && (entry->d_name[1] == '\0'
				|| (entry->d_name[1] == '.' && entry->d_name[2] == '\0')))
				continue;
			std::string path = folder + "/" + entry->d_name;
			if (entry->d_type == DT_DIR)
				folders.push_back(path);
			else if (entry->d_type == DT_REG) {
				lgetxattr(path.c_str(), "user.mime_type", type, sizeof(type));
				files++;
			}
		}
		closedir(dir);
	}
	return files;
}

// Runs a reference tool on the tree, its output thrown away; -1 when it cannot run.
double RunTool(std::vector<std::string> args)
{
	std::vector<char*> argv;
	for (std::string& arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	Clock::time_point start = Clock::now();
	pid_t pid = -1;
	int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	int status = 0;
	if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
		return -1;
	return Seconds(start);
}

struct ScanResult {
	double seconds;
	double worstWaitMs;
};

// The worker walks on its own thread; this thread plays the window thread:
// it handles the window's events, takes the window's lock as a pulse does
// every 250 ms, and notes the longest stretch it could not go on.
ScanResult Scan(CWin* win, CTabIllegal* page, const std::string& root)
{
	std::atomic<bool> done{false};
	Clock::time_point start = Clock::now();
	std::thread worker([&] {
		page->PrepareRun();
		BEntry entry(root.c_str());
		page->CheckDir(&entry);
		page->FinishRun();
		done = true;
	});
	double worst = 0;
	Clock::time_point last = Clock::now();
	Clock::time_point pulse = last;
	while (!done) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
		if (Seconds(pulse) >= 0.25) {
			pulse = Clock::now();
			win->Lock();
			page->ShowState(nullptr);
			win->Unlock();
		}
		Clock::time_point now = Clock::now();
		double gap = std::chrono::duration<double, std::milli>(now - last).count();
		if (gap > worst)
			worst = gap;
		last = now;
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
		last = Clock::now();
	}
	worker.join();
	return ScanResult{Seconds(start), worst};
}

size_t HeapInUse()
{
	return mallinfo2().uordblks;
}

}

int main(int argc, char** argv)
{
	std::string root = argc > 1 ? argv[1] : "/var/tmp/typewarden-scan-tree";
	long files = argc > 2 ? std::atol(argv[2]) : 1000000;
	long folders = argc > 3 ? std::atol(argv[3]) : 10000;

	QTemporaryDir home;
	setenv("HOME", home.path().toLocal8Bit().constData(), 1);
	setenv("XDG_CONFIG_HOME", home.filePath(".config").toLocal8Bit().constData(), 1);
	setenv("QT_QPA_PLATFORM", "offscreen", 0);
	GApp = new CApplication();
	CWin* win = new CWin();
	win->Lock();
	CTabIllegal* page = dynamic_cast<CTabIllegal*>(win->CurrentTab());
	bool ownPage = page == nullptr;
	if (ownPage)
		page = new CTabIllegal(BRect(0, 0, 599, 399), win);
	for (BCheckBox* box : {page->Option(CTabIllegal::OPT_IDENTIFY),
		page->Option(CTabIllegal::OPT_CONVERSION), page->Option(CTabIllegal::OPT_CASE)})
		box->SetValue(B_CONTROL_OFF);
	win->Unlock();

	MakeTree(root, files, folders);
	// The window's first layout and paint are not the scan's.
	for (int i = 0; i < 50; i++)
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	MinimalWalk(root);
	Clock::time_point start = Clock::now();
	long walked = MinimalWalk(root);
	double floor = Seconds(start);
	double getfattr = RunTool({"getfattr", "-R", "-n", "user.mime_type", root});
	double find = RunTool({"find", root, "-type", "f"});

	ScanResult clean = Scan(win, page, root);
	long cleanFindings = page->Findings();

	CMediaTypeList* registered = page->Scan()->MediaTypes();
	CMediaTypeList empty;
	empty.LoadPreset("", 0);
	page->Scan()->SetMediaTypes(&empty);
	win->Lock();
	page->List()->Empty();
	win->Unlock();
	size_t heapBefore = HeapInUse();
	ScanResult dirty = Scan(win, page, root);
	size_t heapAfter = HeapInUse();
	page->Scan()->SetMediaTypes(registered);

	win->Lock();
	long rows = page->List()->FullListCountItems();
	size_t pathBytes = 0;
	for (int32 i = 0; i < page->List()->FullListCountItems(); i++) {
		CListItem* row = page->List()->FullListItemAt(i);
		if (row->OutlineLevel() == 1)
			pathBytes += std::strlen(row->Text()) + 1;
	}
	long findings = page->Findings();
	size_t icons = CListItem::CountSharedIcons();
	Clock::time_point emptying = Clock::now();
	page->List()->Empty();
	double emptySeconds = Seconds(emptying);
	win->Unlock();

	// Filing alone: a million findings of one type, in no particular order,
	// into a list of their own.
	double filing = 0;
	{
		std::vector<std::string> paths;
		for (long i = 0; i < files; i++)
			paths.push_back(root + "/folder-" + std::to_string((i * 7919) % 100) + "/document-"
				+ std::to_string((i * 104729) % files) + ".txt");
		CListView list(BRect(0, 0, 399, 299), nullptr);
		Clock::time_point filingStart = Clock::now();
		for (const std::string& path : paths)
			list.AddListItem(CListItem::eFile, "text/plain", path.c_str(), nullptr);
		filing = Seconds(filingStart);
	}

	std::printf("tree: %ld files walked (%d scanned) in %s\n", walked, page->Files(), root.c_str());
	std::printf("floor (list folders, read each type): %.2f s\n", floor);
	std::printf("getfattr -R -n user.mime_type:        %.2f s\n", getfattr);
	std::printf("find -type f:                          %.2f s\n", find);
	std::printf("scan, no findings (%ld):               %.2f s  = %.2f x floor, window waited at most %.1f ms\n",
		cleanFindings, clean.seconds, clean.seconds / floor, clean.worstWaitMs);
	std::printf("scan, every file a finding (%ld rows): %.2f s  = %.2f x floor, window waited at most %.1f ms\n",
		rows, dirty.seconds, dirty.seconds / floor, dirty.worstWaitMs);
	if (findings > 0)
		std::printf("findings list: %.0f bytes per finding beyond its path text (%zu distinct icons)\n",
			(double(heapAfter - heapBefore) - double(pathBytes)) / double(findings), icons);
	std::printf("emptying the list: %.2f s\n", emptySeconds);
	std::printf("filing %ld findings of one type into a list alone: %.2f s\n", files, filing);
	std::fflush(stdout);

	if (ownPage)
		delete page;
	win->Lock();
	win->Quit();
	QCoreApplication::processEvents();
	delete GApp;
	return 0;
}
