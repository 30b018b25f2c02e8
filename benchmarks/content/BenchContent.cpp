// The content check on real files: 100,000 files copied from this machine's
// /usr/share and /usr/lib (every kind and size up to 1 MiB, picked at random
// with a fixed seed) onto a loop-mounted ext4 image of the benchmark's own
// (as root, in a private mount namespace), each typed as the desktop types it
// (by name and content, as "Identify" does), then 5 % of those whose bytes
// show a definite type retyped to a type of another kind. The registered list
// holds every stored type, so only the content can fail a file.
//
// Measured: the scan with "Content" off and on, with 1 and N threads (the
// best of the rounds, files in the page cache), the bytes read per file (the
// process's rchar over a run), and the content findings against the files
// known to be wrong: how many are found, and how many right files are
// reported (with the pairs of types they show). The truth is held against
// the check's own rules of what is definite: wrong files those rules do not
// hold against their bytes (a text type on a text only words show) are
// counted apart, and so are right files whose type the desktop gave by their
// name against their bytes (the type has magic, and none of it matches).
// Run it from a Release build:
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target bench_content
//   build-release/benchmarks/content/bench_content [--files N] [--threads N] [--rounds N]
//       [--image-in DIR]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <sys/xattr.h>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QMimeDatabase>
#include <QMimeType>

#include "benchmarks/common/CBenchVolume.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/ContentType.h"
#include "platform/storage/MimeCache.h"
#include "registry/CMediaTypeList.h"
#include "scan/CFinding.h"
#include "scan/CFindingSink.h"
#include "scan/CScan.h"
#include "scan/CScanOptions.h"
#include "tests/common/RegisteredList.h"

namespace {

typedef std::chrono::steady_clock Clock;

struct Settings {
	long files = 100000;
	int threads = 8;
	int rounds = 3;
	std::string imageIn = "/var/tmp";
};

// The largest file copied: the tree stays a few GB.
const long long MOST_FILE_BYTES = 1 << 20;
const long FILES_PER_FOLDER = 100;

struct Source {
	std::string path;
	long long size;
};

std::vector<Source> Sources(long wanted)
{
	std::vector<Source> sources;
	namespace fs = std::filesystem;
	for (const char* top : {"/usr/share", "/usr/lib"}) {
		std::error_code error;
		fs::recursive_directory_iterator walk(top, fs::directory_options::skip_permission_denied,
			error);
		for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
			const fs::directory_entry& entry = *walk;
			std::error_code ignored;
			if (!entry.is_regular_file(ignored) || entry.is_symlink(ignored))
				continue;
			const long long size = (long long)entry.file_size(ignored);
			if (!ignored && size <= MOST_FILE_BYTES)
				sources.push_back({entry.path().string(), size});
		}
	}
	std::mt19937 random(25);
	std::shuffle(sources.begin(), sources.end(), random);
	if ((long)sources.size() > wanted)
		sources.resize(size_t(wanted));
	return sources;
}

struct File {
	std::string path;
	std::string stored;
	std::string content;  // "" when the bytes show nothing definite
	bool byWords = false;  // only words or tags in a text show its type
	bool wrong = false;
	// For a wrong file, why the check's rules cannot hold its type against
	// the bytes ("" when they can); for a right one, that the bytes
	// contradict the type the desktop gave it (see Contradicted).
	std::string unfindable;
	bool contradicted = false;
};

QByteArray Start(const std::string& path)
{
	QFile bytes(QString::fromStdString(path));
	bytes.open(QIODevice::ReadOnly);
	return bytes.read(qint64(ContentType::BytesNeeded()));
}

// Why the check lets a wrongly typed file pass by the rules of what is
// definite (docs/checker.md), or "" when the bytes are definite against it.
std::string Unfindable(const File& file, const QByteArray& start, bool caseSensitive)
{
	const MimeCache* cache = MimeCache::Shared();
	const char* own = ContentType::KnownName(file.stored.c_str(), caseSensitive);
	if (cache != nullptr && own != nullptr
		&& cache->MatchesMagicOf(own, start.constData(), size_t(start.size())))
		return "the stored type's own magic matches";
	switch (ContentType::Agreement(file.stored.c_str(), file.content.c_str(), caseSensitive,
		file.byWords)) {
	case ContentType::eDiffers:
		return "";
	case ContentType::eRelated:
		return "related types";
	case ContentType::eKindred:
		return "kindred types";
	case ContentType::eWordsOnly:
		return "a text type on a text only words or tags show";
	case ContentType::eSharedTest:
		return "the types' magic shares a first test";
	}
	return "";
}

// Whether the bytes contradict the type the desktop gave a file by its name:
// that type, or one it inherits from, has magic rules, and none of them
// matches (a Perl module named .pm typed as a PageMaker document).
bool Contradicted(const std::string& type, const QByteArray& start)
{
	const MimeCache* cache = MimeCache::Shared();
	if (cache == nullptr)
		return false;
	QMimeDatabase database;
	const QMimeType mime = database.mimeTypeForName(QString::fromStdString(type));
	QStringList types = mime.allAncestors();
	types.prepend(mime.name());
	bool hasMagic = false;
	for (const QString& one : types) {
		const QByteArray name = one.toLatin1();
		if (!cache->HasMagic(name.constData()))
			continue;
		hasMagic = true;
		if (cache->MatchesMagicOf(name.constData(), start.constData(), size_t(start.size())))
			return false;
	}
	return hasMagic;
}

// Every finding of the content kind, by path.
class ContentSink : public CFindingSink {
public:
	bool Found(const CFinding& finding) override
	{
		std::lock_guard<std::mutex> guard(mLock);
		if (finding.kind == CFinding::eContent)
			mPaths.insert(finding.path);
		else
			mOther++;
		return true;
	}
	std::set<std::string> mPaths;
	long mOther = 0;

private:
	std::mutex mLock;
};

long long ReadChars()
{
	std::ifstream io("/proc/self/io");
	std::string key;
	long long value = 0;
	while (io >> key >> value) {
		if (key == "rchar:")
			return value;
	}
	return 0;
}

struct Run {
	double seconds = 0;
	long long bytes = 0;
	long files = 0;
	std::set<std::string> found;
	long other = 0;
};

Run Scan(CMediaTypeList* types, const std::string& root, bool content, int threads)
{
	ContentSink sink;
	CScan scan(types, &sink);
	CScanOptions options;
	options.content = content;
	options.threads = threads;
	options.signatures = false;
	options.supported = false;
	const long long before = ReadChars();
	const Clock::time_point start = Clock::now();
	scan.StartRun(options);
	BEntry entry(root.c_str());
	scan.CheckDir(&entry);
	scan.FinishRun();
	Run run;
	run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
	run.bytes = ReadChars() - before;
	run.files = scan.Files();
	run.found = std::move(sink.mPaths);
	run.other = sink.mOther;
	return run;
}

Run Best(CMediaTypeList* types, const std::string& root, bool content, int threads, int rounds)
{
	Run best;
	for (int i = 0; i < rounds; i++) {
		Run run = Scan(types, root, content, threads);
		if (i == 0 || run.seconds < best.seconds)
			best = std::move(run);
	}
	return best;
}

bool Parse(int argc, char** argv, Settings* settings)
{
	for (int i = 1; i + 1 < argc; i += 2) {
		const std::string option = argv[i];
		if (option == "--files")
			settings->files = std::atol(argv[i + 1]);
		else if (option == "--threads")
			settings->threads = std::atoi(argv[i + 1]);
		else if (option == "--rounds")
			settings->rounds = std::atoi(argv[i + 1]);
		else if (option == "--image-in")
			settings->imageIn = argv[i + 1];
		else
			return false;
	}
	return (argc % 2) == 1 && settings->files > 0 && settings->threads > 0 && settings->rounds > 0;
}

}  // namespace

int main(int argc, char** argv)
{
	Settings settings;
	if (!Parse(argc, argv, &settings)) {
		std::fprintf(stderr, "usage: %s [--files N] [--threads N] [--rounds N] [--image-in DIR]\n",
			argv[0]);
		return 2;
	}
	CBenchVolume::UsePrivateMounts();
	QCoreApplication application(argc, argv);
	if (geteuid() != 0) {
		std::fprintf(stderr, "bench_content needs root for its loop-mounted ext4 image\n");
		return 1;
	}
	std::vector<Source> sources = Sources(settings.files);
	long long total = 0;
	for (const Source& source : sources)
		total += source.size;
	CBenchVolume volume(settings.imageIn, total * 2 + (1LL << 30), long(sources.size()) + 10000);
	if (!volume.Ready()) {
		std::fprintf(stderr, "no volume could be made in %s\n", settings.imageIn.c_str());
		return 1;
	}
	const std::string root = volume.Root() + "/tree";
	mkdir(root.c_str(), 0755);

	// Copied under their own names, so the desktop types them as it would.
	std::vector<File> files;
	QMimeDatabase database;
	const Clock::time_point copyStart = Clock::now();
	for (size_t i = 0; i < sources.size(); i++) {
		const std::string folder = root + "/d" + std::to_string(i / FILES_PER_FOLDER);
		if (i % FILES_PER_FOLDER == 0)
			mkdir(folder.c_str(), 0755);
		const std::string name = std::filesystem::path(sources[i].path).filename().string();
		File file;
		file.path = folder + "/" + std::to_string(i) + "-" + name;
		if (!QFile::copy(QString::fromStdString(sources[i].path), QString::fromStdString(file.path)))
			continue;
		file.stored = database.mimeTypeForFile(QString::fromStdString(file.path)).name()
			.toStdString();
		const QByteArray start = Start(file.path);
		file.content = ContentType::OfData(start.constData(), size_t(start.size()));
		file.byWords = ContentType::OpensByWords(start.constData(), size_t(start.size()));
		files.push_back(std::move(file));
	}

	// 5 % of all files, taken from those whose bytes show a definite type
	// (only those can be caught), retyped to a stored type that is neither
	// the content's type, nor an alias, an ancestor or a descendant of it.
	auto related = [&](const std::string& stored, const std::string& content) {
		const QMimeType one = database.mimeTypeForName(QString::fromStdString(stored));
		const QMimeType other = database.mimeTypeForName(QString::fromStdString(content));
		return one.name() == other.name() || one.inherits(other.name())
			|| other.inherits(one.name());
	};
	std::vector<size_t> definite;
	std::vector<std::string> kinds;
	for (size_t i = 0; i < files.size(); i++) {
		if (!files[i].content.empty())
			definite.push_back(i);
		kinds.push_back(files[i].stored);
	}
	std::sort(kinds.begin(), kinds.end());
	kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
	std::mt19937 random(2026);
	std::shuffle(definite.begin(), definite.end(), random);
	const size_t wrongCount = std::min(definite.size(), files.size() / 20);
	for (size_t n = 0; n < wrongCount; n++) {
		File& file = files[definite[n]];
		for (;;) {
			const std::string& type = kinds[random() % kinds.size()];
			if (!related(type, file.content)) {
				file.stored = type;
				break;
			}
		}
		file.wrong = true;
	}
	const bool caseSensitive = CScanOptions().caseSensitive;
	long unfindable = 0, contradicted = 0;
	std::map<std::string, long> unfindableKinds;
	for (File& file : files) {
		setxattr(file.path.c_str(), "user.mime_type", file.stored.data(), file.stored.size(), 0);
		if (file.content.empty())
			continue;
		const QByteArray start = Start(file.path);
		if (file.wrong) {
			file.unfindable = Unfindable(file, start, caseSensitive);
			if (!file.unfindable.empty()) {
				unfindable++;
				unfindableKinds[file.unfindable]++;
			}
		} else if (Contradicted(file.stored, start)) {
			file.contradicted = true;
			contradicted++;
		}
	}
	const double copySeconds = std::chrono::duration<double>(Clock::now() - copyStart).count();
	// A list that registers every stored type.
	std::vector<std::string> stored;
	for (const File& file : files)
		stored.push_back(file.stored);
	CMediaTypeList types;
	const std::string preset = JoinedLines(RegisteredListLines(stored), '\0');
	types.LoadPreset(preset.data(), preset.size());

	std::printf("bench_content: %zu files (%.2f GB) from /usr/share and /usr/lib on a %s, "
		"copied and typed in %.0f s\n", files.size(), double(total) / 1e9, volume.Kind().c_str(),
		copySeconds);
	std::printf("  bytes the magic rules reach: %zu; files whose bytes show a definite type: "
		"%zu (%.1f %%); retyped wrongly: %zu\n", ContentType::BytesNeeded(), definite.size(),
		100.0 * double(definite.size()) / double(files.size()), wrongCount);
	std::printf("  of the wrong files, not definite against their type by the check's rules: "
		"%ld\n", unfindable);
	for (const auto& [kind, count] : unfindableKinds)
		std::printf("    %ld x %s\n", count, kind.c_str());
	std::printf("  of the right files, typed by the desktop against their bytes (the type or a "
		"parent has magic, none matches): %ld\n", contradicted);

	// The page cache holds the tree for every run alike.
	Scan(&types, root, true, settings.threads);
	std::map<std::string, long> falseKinds;
	for (int threads : {1, settings.threads}) {
		const Run off = Best(&types, root, false, threads, settings.rounds);
		const Run on = Best(&types, root, true, threads, settings.rounds);
		long found = 0, missed = 0, foundUnfindable = 0, falses = 0, falsesContradicted = 0;
		for (const File& file : files) {
			const bool reported = on.found.count(file.path) > 0;
			if (file.wrong && file.unfindable.empty())
				(reported ? found : missed)++;
			else if (file.wrong)
				foundUnfindable += reported;
			else if (reported)
				(file.contradicted ? falsesContradicted : falses)++;
		}
		const size_t wrongs = wrongCount;
		if (threads == 1) {
			for (const File& file : files) {
				if (!file.wrong && on.found.count(file.path))
					falseKinds[std::string("right file reported: ") + (file.contradicted
						? "typed against its bytes, " : "") + file.stored + " shows "
						+ file.content]++;
				if (file.wrong && file.unfindable.empty() && !on.found.count(file.path)) {
					const bool text = database.mimeTypeForName(QString::fromStdString(file.stored))
						.inherits(QStringLiteral("text/plain"))
						&& database.mimeTypeForName(QString::fromStdString(file.content))
						.inherits(QStringLiteral("text/plain"));
					falseKinds[std::string("wrong file missed: ") + (text ? "text on text, "
						: "") + file.stored + " on " + file.content]++;
				}
			}
		}
		std::printf("  %d thread%s: content off %.3f s (%.0f files/s), on %.3f s (%.0f files/s): "
			"%.2f x; read %.0f bytes a file on, %.0f off\n", threads, threads == 1 ? "" : "s",
			off.seconds, double(off.files) / off.seconds, on.seconds,
			double(on.files) / on.seconds, on.seconds / off.seconds,
			double(on.bytes) / double(on.files), double(off.bytes) / double(off.files));
		const size_t rights = files.size() - wrongs;
		std::printf("    content findings: %zu; of the %zu wrong files %zu definite against their "
			"type: %ld found, %ld missed (and %ld of the others); right files reported: %ld "
			"(%.3f %% of %zu), and %ld typed by the desktop against their bytes (%.3f %% with "
			"them); other findings: %ld\n", on.found.size(), wrongs, wrongs - size_t(unfindable),
			found, missed, foundUnfindable, falses, 100.0 * double(falses) / double(rights),
			rights, falsesContradicted,
			100.0 * double(falses + falsesContradicted) / double(rights), on.other);
	}
	std::vector<std::pair<long, std::string>> pairs;
	for (const auto& [kind, count] : falseKinds)
		pairs.emplace_back(count, kind);
	std::sort(pairs.rbegin(), pairs.rend());
	long textMisses = 0;
	for (const auto& [count, kind] : pairs) {
		if (kind.find("missed: text on text") != std::string::npos)
			textMisses += count;
	}
	std::printf("    of the misses, a text type on text: %ld\n", textMisses);
	for (size_t i = 0; i < pairs.size() && i < 20; i++)
		std::printf("    %ld x %s\n", pairs[i].first, pairs[i].second.c_str());
	return 0;
}
