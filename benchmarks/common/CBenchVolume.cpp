/*
 * Gives a benchmark a place for its files: an ext4 image made and mounted by outside tools, or a
 * plain folder. Both begin with a unique folder from mkdtemp, and Ready() stays false when that or
 * the mount fails. mMounted tells the destructor whether to unmount or to delete a tree.
 */
#include "benchmarks/common/CBenchVolume.h"

#include <fcntl.h>
#include <ftw.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "tests/common/ChildProcess.h"

namespace {

std::string MakeTempName(const std::string& parent, const char* suffix)
{
	std::string name = parent + "/typewarden-bench-XXXXXX";
	// mkdtemp writes the final name into its argument, so it needs a writable, terminated copy.
	std::vector<char> buffer(name.begin(), name.end());
	buffer.push_back('\0');
	if (mkdtemp(buffer.data()) == nullptr)
		return std::string();
	return std::string(buffer.data()) + suffix;
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
{
	return remove(path);
}

}  // namespace

// Making and mounting an 8 GiB image may take a while.
bool CBenchVolume::RunTool(std::vector<std::string> args)
{
	return ChildProcess::RunQuietly(std::move(args), 600000);
}

void CBenchVolume::UsePrivateMounts()
{
	// A new namespace can inherit shared mounts; without the private flag the loop mount would
	// spread back to the host.
	if (geteuid() == 0 && unshare(CLONE_NEWNS) == 0)
		mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
}

CBenchVolume::CBenchVolume(const std::string& parent, long long imageBytes, long inodes)
{
	std::string folder = MakeTempName(parent, "");
	if (folder.empty())
		return;
	mRoot = folder + "/mnt";
	mImage = folder + "/volume.img";
	mKind = "loop-mounted ext4 image";
	mkdir(mRoot.c_str(), 0755);
	// Inode tables written now, so no background initialisation runs during the measures.
	mMounted = RunTool({"truncate", "-s", std::to_string(imageBytes), mImage})
		&& RunTool({"mkfs.ext4", "-q", "-F", "-N", std::to_string(inodes), "-I", "256", "-E",
			"lazy_itable_init=0,lazy_journal_init=0", mImage})
		&& RunTool({"mount", "-o", "loop,noatime", mImage, mRoot});
	mReady = mMounted;
}

CBenchVolume::CBenchVolume(const std::string& parent)
{
	mRoot = MakeTempName(parent, "");
	struct statfs fs;
	mKind = "folder on the file system of " + parent;
	if (!mRoot.empty() && statfs(mRoot.c_str(), &fs) == 0 && fs.f_type == 0xEF53)
		mKind = "folder on the ext4 of " + parent;
	mReady = !mRoot.empty();
}

CBenchVolume::~CBenchVolume()
{
	if (mMounted) {
		// Detaching works even while something still uses the mount.
		umount2(mRoot.c_str(), MNT_DETACH);
		unlink(mImage.c_str());
		rmdir(mRoot.c_str());
		// Cuts the 4 characters of "/mnt" to get the outer folder, which rmdir removes only once
		// image and mount point are gone.
		std::string folder = mRoot.substr(0, mRoot.size() - 4);
		rmdir(folder.c_str());
	} else if (!mRoot.empty()) {
		// FTW_DEPTH visits contents before their folder, so each folder is empty when removed;
		// FTW_PHYS keeps links from being followed.
		nftw(mRoot.c_str(), RemoveOne, 64, FTW_DEPTH | FTW_PHYS);
	}
}

dev_t CBenchVolume::Device() const
{
	struct stat st;
	return stat(mRoot.c_str(), &st) == 0 ? st.st_dev : 0;
}
