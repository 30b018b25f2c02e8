// Identification of untyped files, on real files: the first 100,000 regular
// files of /usr/share and /usr/lib copied (with their names and folders, each
// cut at 1 MiB) onto a loop-mounted ext4 image of the benchmark's own (as
// root, in a private mount namespace), or into a folder given with --folder.
//
// Measured, warm (the files were read before), interleaved rounds, best of
// each:
// - the checker's scan with "Identify" on (the command line's scan, writing
//   nothing), with 1 and with N threads; before every such scan the types are
//   taken off again, untimed;
// - the look-up alone, every file named by the shared type cache, and by
//   QMimeDatabase (one instance a thread), with 1 and N threads, so how each
//   scales is seen apart from the rest of the scan.
// Then every file's type from the cache is set beside QMimeDatabase's, and
// the disagreements are listed.
// Run it from a Release build:
//   cmake --build build-release --target bench_identify
//   build-release/benchmarks/identify/bench_identify [--files N] [--threads N,N,...]
//       [--rounds N] [--folder DIR | --image-in DIR]
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

#include "benchmarks/common/CBenchApp.h"
#include "benchmarks/common/CBenchVolume.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/MimeCache.h"
#include "registry/CMediaTypeList.h"
#include "scan/CFindingSink.h"
#include "scan/CScan.h"

namespace {

// This clock never runs backwards, so a change of the system time cannot spoil an interval.
typedef std::chrono::steady_clock Clock;

// 1,048,576 bytes. Copy stops there, so a longer source is cut and still counts as copied.
const size_t MOST_BYTES = 1 << 20;

double Seconds(Clock::time_point since)
{
	return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Settings {
	long files = 100000;
	std::vector<int> threads{1, 8, 15};
	int rounds = 3;
	std::string folder;
	std::string imageIn = "/var/tmp";
};

// The sources, in the order nftw meets them.
std::vector<std::string>* gSources = nullptr;
// nftw hands its callback no pointer of the caller's, so Sources passes the list and its limit
// through these two globals.
long gWanted = 0;

// Called by nftw for each entry. FTW_F also covers devices and sockets, hence the S_ISREG test;
// under FTW_PHYS a symbolic link comes as another kind and is left out. A file this process may
// not read is passed over, since Copy could not open it.
int AddSource(const char* path, const struct stat* st, int kind, struct FTW*)
{
	if (kind == FTW_F && S_ISREG(st->st_mode) && access(path, R_OK) == 0)
		gSources->push_back(path);
	// Any value but 0 ends the walk. With gWanted 3, the third file added returns 1.
	return long(gSources->size()) >= gWanted ? 1 : 0;
}

// gSources points at this call's own list while the walks run, so two calls must not overlap.
std::vector<std::string> Sources(long wanted)
{
	std::vector<std::string> sources;
	gSources = &sources;
	gWanted = wanted;
	for (const char* root : {"/usr/share", "/usr/lib"}) {
		// AddSource tests the limit only after adding, so a walk begun with a full list could put
		// in one file too many.
		if (long(sources.size()) < wanted)
			nftw(root, AddSource, 64, FTW_PHYS);
	}
	return sources;
}

// Every index once, shared out over threads.
void OnThreads(int threads, size_t count, const std::function<void(size_t)>& work)
{
	std::atomic<size_t> next{0};
	std::vector<std::thread> workers;
	for (int t = 0; t < threads; t++) {
		workers.emplace_back([&] {
			// The atomic counter gives each index to one worker, and a slow file holds up only the
			// worker that has it. With 3 items and 2 threads, 0 to 2 are worked on, and drawing 3
			// and 4 ends the two loops.
			for (size_t i; (i = next++) < count;)
				work(i);
		});
	}
	// The workers hold references to next and work, so they must end before this returns.
	for (std::thread& worker : workers)
		worker.join();
}

// Makes each leading part in turn, then the whole path: for "/a/b/c" it tries "/", "/a", "/a/b"
// and "/a/b/c". A part that exists already is no failure, so calling it again for the same path
// does no harm.
bool MakeFolders(const std::string& path)
{
	for (size_t at = 1; at != std::string::npos; at = path.find('/', at + 1)) {
		std::string part = path.substr(0, at);
		if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
			return false;
	}
	return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// Copies at most MOST_BYTES: a large file takes 16 full reads of 64 KiB. A short write counts as a
// failure. Both descriptors are closed at the end, whichever step failed.
bool Copy(const std::string& from, const std::string& to)
{
	int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
	int out = open(to.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
	bool copied = in >= 0 && out >= 0;
	std::vector<char> buffer(65536);
	for (size_t total = 0; copied && total < MOST_BYTES;) {
		ssize_t got = read(in, buffer.data(), std::min(buffer.size(), MOST_BYTES - total));
		// 0 is the end of the file, so an empty source is copied as an empty file; a negative
		// value is a read error.
		if (got <= 0) {
			copied = got == 0;
			break;
		}
		copied = write(out, buffer.data(), size_t(got)) == got;
		total += size_t(got);
	}
	if (in >= 0)
		close(in);
	if (out >= 0)
		close(out);
	return copied;
}

// Drops what it is given, so keeping or printing findings adds nothing to the timed scan.
class SilentSink : public CFindingSink {
public:
	bool Found(const CFinding&) override { return true; }
	int32 FoundBatch(const CFinding*, int32 count) override { return count; }
};

struct ScanResult {
	double seconds = 0;
	long identified = 0;
};

// The time runs from StartRun to the end of FinishRun; building the scan is left out. Braces
// evaluate from left to right, so the clock is read before Identified is asked.
ScanResult Identify(CMediaTypeList* types, const std::string& root, int threads)
{
	CScanOptions options;
	options.threads = threads;
	options.identify = true;
	SilentSink sink;
	CScan scan(types, &sink);
	Clock::time_point start = Clock::now();
	scan.StartRun(options);
	BEntry folder(root.c_str());
	scan.CheckDir(&folder);
	scan.FinishRun();
	return {Seconds(start), long(scan.Identified())};
}

// The path must hold a slash, as the name passed on starts behind the last one. The reader uses
// pread at offset 0, so each call starts at the file's beginning, and it reports -1 when the file
// could not be opened. The descriptor stays open until TypeOf returns.
std::string CacheType(const MimeCache* cache, const std::string& path)
{
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	const char* slash = std::strrchr(path.c_str(), '/');
	std::string type = cache->TypeOf(slash + 1, [fd](char* buffer, size_t size) {
		return fd >= 0 ? pread(fd, buffer, size, 0) : ssize_t(-1);
	});
	if (fd >= 0)
		close(fd);
	return type;
}

// An object for each call is cheap: Qt's instances share one loaded database.
std::string QtType(const std::string& path)
{
	QMimeDatabase database;
	return database.mimeTypeForFile(QString::fromLocal8Bit(path.c_str())).name().toStdString();
}

// 0 stands for no time yet, which is what a new map entry holds. Times of 2.0, 1.5 and 1.8 leave
// 1.5.
void Keep(double seconds, double* best)
{
	if (*best == 0 || seconds < *best)
		*best = seconds;
}

// Options come in pairs with their values, so argc must be odd; a last option without a value is
// refused.
bool ParseArgs(int argc, char** argv, Settings* settings)
{
	for (int i = 1; i + 1 < argc; i += 2) {
		std::string arg = argv[i], value = argv[i + 1];
		if (arg == "--files")
			settings->files = std::atol(value.c_str());
		else if (arg == "--rounds")
			settings->rounds = std::max(1, std::atoi(value.c_str()));
		else if (arg == "--folder")
			settings->folder = value;
		else if (arg == "--image-in")
			settings->imageIn = value;
		else if (arg == "--threads") {
			// A given list replaces the default counts.
			settings->threads.clear();
			for (size_t at = 0; at <= value.size();) {
				// For "1,8" the pieces are at 0 to 1 and 2 to 3; then at is 4, past the size of 3,
				// and the loop ends. An empty piece or one that is no number reads as 0 and is
				// raised to 1.
				size_t end = std::min(value.find(',', at), value.size());
				settings->threads.push_back(std::max(1, std::atoi(value.substr(at, end - at).c_str())));
				at = end + 1;
			}
		} else
			return false;
	}
	return argc % 2 == 1 && settings->files > 0 && !settings->threads.empty();
}

}  // namespace

int main(int argc, char** argv)
{
	Settings settings;
	if (!ParseArgs(argc, argv, &settings)) {
		std::fprintf(stderr, "usage: bench_identify [--files N] [--threads N,N,...] [--rounds N]"
			" [--folder DIR | --image-in DIR]\n");
		return 2;
	}
	bool image = settings.folder.empty();
	if (image && geteuid() != 0) {
		std::fprintf(stderr, "bench_identify: a loop-mounted image needs root; give --folder DIR\n");
		return 2;
	}
	// Has to come before the first thread, so before OnThreads and the application object below.
	if (image)
		CBenchVolume::UsePrivateMounts();
	std::vector<std::string> sources = Sources(settings.files);
	// Two for each file plus 100,000, which leaves room for the folders: 300,000 for 100,000
	// files.
	long inodes = 2 * long(sources.size()) + 100000;
	std::unique_ptr<CBenchVolume> volume(image
		? new CBenchVolume(settings.imageIn, 6LL * 1024 * 1024 * 1024, inodes)
		: new CBenchVolume(settings.folder));
	if (!volume->Ready()) {
		std::fprintf(stderr, "bench_identify: cannot make the %s\n", image ? "image" : "folder");
		return 1;
	}
	const std::string root = volume->Root() + "/copies";
	std::vector<std::string> copies;
	// Sources are absolute, so /usr/share/a/b becomes root + "/usr/share/a/b", and equal names in
	// different folders stay apart.
	for (const std::string& source : sources)
		copies.push_back(root + source);
	Clock::time_point making = Clock::now();
	for (size_t i = 0; i < copies.size(); i++) {
		std::string folder = copies[i].substr(0, copies[i].rfind('/'));
		// Files of one folder mostly follow each other, so comparing with the one before saves
		// most calls. All folders exist before the threads start to copy.
		if ((i == 0 || folder != copies[i - 1].substr(0, copies[i - 1].rfind('/')))
			&& !MakeFolders(folder)) {
			std::fprintf(stderr, "bench_identify: cannot make %s\n", folder.c_str());
			return 1;
		}
	}
	std::atomic<long> failed{0};
	const int cores = int(std::thread::hardware_concurrency());
	// hardware_concurrency may return 0, hence the lower bound of 1.
	OnThreads(std::max(1, cores - 1), copies.size(), [&](size_t i) {
		if (!Copy(sources[i], copies[i]))
			failed++;
	});
	std::printf("%zu files of /usr/share and /usr/lib copied (cut at 1 MiB) to a %s in %.1f s"
		" (%ld could not be copied)\n", copies.size(), volume->Kind().c_str(), Seconds(making),
		failed.load());

	CBenchApp program;
	CMediaTypeList types;
	types.LoadRegisteredTypes();
	const MimeCache* cache = MimeCache::Shared();
	std::printf("the shared type cache is %s\n", cache != nullptr ? "in use"
		: "NOT in use (QMimeDatabase alone)");
	// Without this a scan would meet the types the scan before it had stored. A file that has no
	// such attribute just makes the call fail, which is ignored.
	auto untype = [&] {
		OnThreads(std::max(1, cores - 1), copies.size(), [&](size_t i) {
			removexattr(copies[i].c_str(), "user.mime_type");
		});
	};
	// Warm: every file read once, and the databases loaded.
	untype();
	Identify(&types, root, settings.threads.back());
	QtType(copies.front());

	std::map<int, double> scan, cached, qt;
	std::map<int, long> identified;
	for (int round = 0; round < settings.rounds; round++) {
		// Each round goes through all counts and methods, so a slow spell of the machine does not
		// fall on one of them alone.
		for (int threads : settings.threads) {
			untype();
			ScanResult result = Identify(&types, root, threads);
			Keep(result.seconds, &scan[threads]);
			// The count is that of the last round, while the time is the best of all rounds.
			identified[threads] = result.identified;
			// Without the cache its column stays at 0.00 s.
			if (cache != nullptr) {
				Clock::time_point start = Clock::now();
				OnThreads(threads, copies.size(), [&](size_t i) { CacheType(cache, copies[i]); });
				Keep(Seconds(start), &cached[threads]);
			}
			Clock::time_point start = Clock::now();
			OnThreads(threads, copies.size(), [&](size_t i) { QtType(copies[i]); });
			Keep(Seconds(start), &qt[threads]);
		}
	}

	// The base of the ratios is the first count given, which need not be 1.
	const int one = settings.threads.front();
	std::printf("\n%-9s %12s %12s %14s %14s\n", "threads", "scan", "identified", "cache alone",
		"QMimeDatabase");
	for (int threads : settings.threads) {
		std::printf("%-9d %11.2fs %12ld %13.2fs %13.2fs   scan = %.2f x %d thread%s\n", threads,
			scan[threads], identified[threads], cached[threads], qt[threads],
			scan[threads] / scan[one], one, one == 1 ? "" : "s");
	}

	if (cache != nullptr) {
		// Grouped by the pair of types, the cache's first; the map also sorts the report by it.
		std::map<std::pair<std::string, std::string>, std::vector<std::string>> differ;
		std::vector<std::string> ours(copies.size()), theirs(copies.size());
		OnThreads(1, copies.size(), [&](size_t i) {
			ours[i] = CacheType(cache, copies[i]);
			theirs[i] = QtType(copies[i]);
		});
		long disagreements = 0;
		for (size_t i = 0; i < copies.size(); i++) {
			if (ours[i] != theirs[i]) {
				differ[{ours[i], theirs[i]}].push_back(sources[i]);
				disagreements++;
			}
		}
		std::printf("\nthe cache against QMimeDatabase on %zu files: %ld disagree\n", copies.size(),
			disagreements);
		for (const auto& [pair, paths] : differ) {
			std::printf("    %zu x cache %s, QMimeDatabase %s, e.g. %s\n", paths.size(),
				pair.first.c_str(), pair.second.c_str(), paths.front().c_str());
		}
	}

	std::printf("\ntargets:\n");
	for (int threads : settings.threads) {
		if (threads != 8)
			continue;
		// 10 s with the base and 2.5 s with 8 threads give 0.25, just met. If 8 is itself the
		// first count, the ratio is 1.
		double ratio = scan[threads] / scan[one];
		std::printf("    8 threads <= 0.25 x %d thread: %.2f  %s\n", one, ratio,
			ratio <= 0.25 ? "met" : "NOT met");
	}
	std::fflush(stdout);
	return 0;
}
