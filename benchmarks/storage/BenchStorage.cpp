// The storage kit the way a scan uses it: a tree of files, half of them typed,
// walked depth first with each file's node opened, its type read and its path
// taken; then a settings-sized message flattened and read back. Run it from a
// Release build, with the number of files and a folder on the file system to
// measure (it must keep user extended attributes):
//   cmake --build build --target bench_storage
//   build/benchmarks/storage/bench_storage 1000000 /var/tmp
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/app/BMessage.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BNode.h"
#include "platform/storage/BNodeInfo.h"
#include "platform/storage/BPath.h"
#include "platform/support/BMallocIO.h"

namespace {

constexpr int32 FILES_PER_FOLDER = 1000;

double Seconds(std::chrono::steady_clock::time_point since)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void MakeTree(const std::string& root, int32 files)
{
	mkdir(root.c_str(), 0755);
	for (int32 i = 0; i < files; i++) {
		std::string folder = root + "/d" + std::to_string(i / FILES_PER_FOLDER);
		if (i % FILES_PER_FOLDER == 0)
			mkdir(folder.c_str(), 0755);
		std::string file = folder + "/file-" + std::to_string(i);
		FILE* out = fopen(file.c_str(), "w");
		if (out != nullptr)
			fclose(out);
		if (i % 2 == 0)
			setxattr(file.c_str(), "user.mime_type", "text/plain", 10, 0);
	}
}

struct Counts {
	int64 folders = 0;
	int64 files = 0;
	int64 untyped = 0;
	size_t pathBytes = 0;
};

void Walk(const BEntry& folder, Counts* counts)
{
	BDirectory dir(&folder);
	if (dir.InitCheck() != B_OK)
		return;
	BEntry entry;
	BNode node;
	BNodeInfo info;
	BPath path;
	char type[B_MIME_TYPE_LENGTH];
	while (dir.GetNextEntry(&entry, false) == B_OK) {
		if (entry.IsDirectory()) {
			counts->folders++;
			Walk(entry, counts);
			continue;
		}
		if (!entry.IsFile() || node.SetTo(&entry) != B_OK || info.SetTo(&node) != B_OK
			|| info.GetType(type) != B_OK || entry.GetPath(&path) != B_OK)
			continue;
		counts->files++;
		counts->untyped += type[0] == '\0';
		counts->pathBytes += strlen(path.Path());
	}
}

void RemoveTree(const BEntry& folder)
{
	BDirectory dir(&folder);
	BEntry entry;
	while (dir.GetNextEntry(&entry, false) == B_OK) {
		if (entry.IsDirectory())
			RemoveTree(entry);
		else
			entry.Remove();
	}
	BEntry(folder).Remove();
}

}  // namespace

int main(int argc, char** argv)
{
	int32 files = argc > 1 ? atoi(argv[1]) : 100000;
	std::string base = argc > 2 ? argv[2] : "/var/tmp";
	std::string root = base + "/bench-storage-" + std::to_string(getpid());

	auto start = std::chrono::steady_clock::now();
	MakeTree(root, files);
	printf("made %d files in %.2f s\n", files, Seconds(start));

	BEntry rootEntry(root.c_str());
	for (int run = 0; run < 2; run++) {
		Counts counts;
		start = std::chrono::steady_clock::now();
		Walk(rootEntry, &counts);
		double seconds = Seconds(start);
		printf("walk %d: %lld folders, %lld files (%lld untyped) in %.3f s: %.0f files/s\n",
			run + 1, static_cast<long long>(counts.folders), static_cast<long long>(counts.files),
			static_cast<long long>(counts.untyped), seconds, counts.files / seconds);
	}

	BMessage rules('pref');
	for (int32 i = 0; i < 10000; i++) {
		rules.AddString("Conversion From Type", ("application/x-from-" + std::to_string(i)).c_str());
		rules.AddString("Conversion To Type", ("application/x-to-" + std::to_string(i)).c_str());
	}
	start = std::chrono::steady_clock::now();
	BMallocIO flat;
	rules.Flatten(&flat);
	double flattenSeconds = Seconds(start);
	start = std::chrono::steady_clock::now();
	flat.Seek(0, SEEK_SET);
	BMessage back;
	status_t status = back.Unflatten(&flat);
	printf("20000 rule strings, %zu bytes: flatten %.4f s, unflatten %.4f s (%s)\n",
		flat.BufferLength(), flattenSeconds, Seconds(start), status == B_OK ? "ok" : "failed");

	RemoveTree(rootEntry);
	return 0;
}
