/*
 * Builds a tree of small typed files on disk for a scan to walk, and works out from the same
 * parameters how many findings and groups that scan should report. Make creates the root, then
 * threads claim folders or whole chains by number and fill them through MakeFiles. File and folder
 * numbers alone decide each file's place and attributes, so the threads share just a counter and a
 * failure flag. The expected counts repeat the arithmetic of MakeFiles, so the two must change
 * together.
 */
#include "benchmarks/scan/CBenchTree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

const char* const PLAIN = "text/plain";
const char* const APPLICATION = "application/x-vnd.Be-elfexecutable";
// Well formed or not, none of them registered.
const char* const ILLEGAL[CBenchTree::ILLEGAL_TYPES] = {"text/unregistered", "image/unregistered",
	"audio/unregistered", "video/unregistered", "application/unregistered", "model/unregistered",
	"unregistered/plain", "text/with space", "text/", "Text/Plain-Capital", "message/unregistered"};
const char* const APP_SIGNATURE = "application/vnd.unregistered-tool";
const char* const APP_SUPPORTED = "text/plain\nimage/png\ntext/unregistered-by-tool\n";

bool SetAttr(int fd, const char* name, const char* value)
{
	// The value is stored without its terminating null; flags of 0 create the attribute or replace
	// it.
	return fsetxattr(fd, name, value, std::strlen(value), 0) == 0;
}

}  // namespace

// At least one folder is kept, since mFolders is the step in MakeFiles and mTops a divisor in
// FolderPath. mTops reads mFolders, so it must stay declared after it.
CBenchTree::CBenchTree(const std::string& root, TKind kind, long files, long folders)
	: mRoot(root), mKind(kind), mFiles(files), mFolders(std::max(folders, 1L)),
	  mTops(std::min(100L, mFolders))
{
}

CBenchTree::CBenchTree(const std::string& root, long files, long chains, int depth,
	int nameLength)
	: mRoot(root), mKind(DEEP), mFiles(files), mFolders(std::max(chains, 1L) * std::max(depth, 1)),
	  mTops(std::max(chains, 1L)), mDepth(std::max(depth, 1)), mNameLength(nameLength)
{
}

std::string CBenchTree::Name() const
{
	if (mKind != DEEP)
		return Name(mKind);
	return std::to_string(mTops) + " chains " + std::to_string(mDepth) + " deep, names of "
		+ std::to_string(mNameLength);
}

const char* CBenchTree::Name(TKind kind)
{
	switch (kind) {
		case CLEAN:
			return "no findings";
		case FINDINGS:
			return "every file a finding, 11 types and untyped files";
		case APPLICATIONS:
			return "applications (every 10th file)";
		case DEEP:
			return "deep chains of folders";
	}
	return "";
}

bool CBenchTree::MakeFolder(long folder) const
{
	int dir = open(FolderPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (dir < 0)
		return false;
	bool made = MakeFiles(dir, folder);
	close(dir);
	return made;
}

// Folder 0 .. tops-1 are the top folders; the others are spread over them.
std::string CBenchTree::FolderPath(long index) const
{
	if (index < mTops)
		return mRoot + "/folder-" + std::to_string(index);
	// With 250 folders and 100 tops, index 230 gives sub 130, hence folder-30/sub-1. The remainder
	// is below mTops, so the recursion ends after one step.
	long sub = index - mTops;
	return FolderPath(sub % mTops) + "/sub-" + std::to_string(sub / mTops);
}

long CBenchTree::ExpectedFindings() const
{
	switch (mKind) {
		case CLEAN:
		case DEEP:
			return 0;
		case FINDINGS:
			return mFiles;
		case APPLICATIONS:
			// Rounded up because file 0 is already an application: 25 files give applications 0,
			// 10 and 20, so 6 findings, one for the signature and one for a supported type each.
			return 2 * ((mFiles + APPLICATION_EVERY - 1) / APPLICATION_EVERY);
	}
	return 0;
}

long CBenchTree::ExpectedGroups() const
{
	switch (mKind) {
		case CLEAN:
		case DEEP:
			return 0;
		case FINDINGS:
			// Untyped files form the twelfth group; with fewer than 12 files each one is a group
			// of its own.
			return std::min(mFiles, long(ILLEGAL_TYPES + 1));
		case APPLICATIONS:
			return mFiles > 0 ? 2 : 0;
	}
	return 0;
}

// File i lies in folder i % folders, so every folder holds its share.
bool CBenchTree::MakeFiles(int dir, long folder) const
{
	bool made = true;
	for (long i = folder; i < mFiles && made; i += mFolders) {
		std::string name = "document-" + std::to_string(i) + ".txt";
		int fd = openat(dir, name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
		if (fd < 0) {
			made = false;
			break;
		}
		switch (mKind) {
			case CLEAN:
			case DEEP:
				made = SetAttr(fd, "user.mime_type", PLAIN);
				break;
			case FINDINGS:
				// Remainder 11 sets no attribute, which leaves that file untyped.
				if (i % (ILLEGAL_TYPES + 1) < ILLEGAL_TYPES)
					made = SetAttr(fd, "user.mime_type", ILLEGAL[i % (ILLEGAL_TYPES + 1)]);
				break;
			case APPLICATIONS:
				if (i % APPLICATION_EVERY != 0)
					made = SetAttr(fd, "user.mime_type", PLAIN);
				else {
					made = SetAttr(fd, "user.mime_type", APPLICATION)
						&& SetAttr(fd, "user.BEOS:APP_SIG", APP_SIGNATURE)
						&& SetAttr(fd, "user.BEOS:FILE_TYPES", APP_SUPPORTED);
				}
				break;
		}
		close(fd);
	}
	return made;
}

// Folder chain * depth + level is the chain's folder at that level. Each is
// made inside the one above, so no path is too long.
bool CBenchTree::MakeChain(long chain) const
{
	int dir = open(mRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	std::string name = "chain-" + std::to_string(chain);
	for (int level = 0; level < mDepth && dir >= 0; level++) {
		if (level > 0) {
			name = std::to_string(level);
			// Level 12 with a name length of 5 becomes "12---"; the larger size wins, so a long
			// level number is never cut.
			name.resize(std::max<size_t>(name.size(), size_t(mNameLength)), '-');
		}
		int inner = mkdirat(dir, name.c_str(), 0755) == 0
			? openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
		// The parent is closed at each step, so a chain holds one folder open between levels
		// however deep it goes.
		close(dir);
		dir = inner;
		if (dir >= 0 && !MakeFiles(dir, chain * mDepth + level)) {
			close(dir);
			return false;
		}
	}
	if (dir < 0)
		return false;
	close(dir);
	return true;
}

bool CBenchTree::Make(int threads) const
{
	// An existing root also fails here, so a tree is never mixed with older files.
	if (mkdir(mRoot.c_str(), 0755) != 0)
		return false;
	// Ascending order makes each top folder before its subfolders, and all exist before a thread
	// opens one.
	for (long f = 0; mKind != DEEP && f < mFolders; f++) {
		if (mkdir(FolderPath(f).c_str(), 0755) != 0)
			return false;
	}
	// Folders, or whole chains, shared out.
	const long units = mKind == DEEP ? mTops : mFolders;
	std::atomic<long> next{0};
	std::atomic<bool> failed{false};
	std::vector<std::thread> makers;
	for (int t = 0; t < std::max(threads, 1); t++) {
		makers.emplace_back([&] {
			// The atomic increment gives each unit to one thread; after a failure the others
			// finish their current unit and stop.
			for (long u; (u = next++) < units && !failed;) {
				if (mKind == DEEP ? !MakeChain(u) : !MakeFolder(u))
					failed = true;
			}
		});
	}
	for (std::thread& maker : makers)
		maker.join();
	return !failed;
}
