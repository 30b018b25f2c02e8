#pragma once
// Real mounts for the tests that run as root: loop-mounted ext4 images (or a
// tmpfs) in a temporary folder, unmounted when the object goes.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/common/ChildProcess.h"

namespace {

// Moves the test process into a mount namespace of its own (as root), so the
// mounts it makes are seen by nobody else and vanish with it, even when a test
// crashes. Call it before any thread starts.
inline void UsePrivateMounts()
{
	if (geteuid() == 0 && unshare(CLONE_NEWNS) == 0)
		mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
}

dev_t DeviceOf(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

// A loop-mounted ext4 image (or a tmpfs) in a temporary folder, unmounted at
// the end; features are mkfs.ext4's -O list (e.g. "ea_inode").
class Mount {
public:
	Mount(const QTemporaryDir& dir, const char* name, const char* label, const char* fsType = "ext4",
		const char* image = nullptr, const char* size = "4M", const char* features = nullptr)
		: mPoint(dir.filePath(name).toStdString()),
		  mImage(dir.filePath(image != nullptr ? image : name).toStdString() + ".img")
	{
		mkdir(mPoint.c_str(), 0755);
		if (std::strcmp(fsType, "tmpfs") == 0) {
			mMounted = mount("tw", mPoint.c_str(), "tmpfs", 0, "size=1m") == 0;
			return;
		}
		std::vector<std::string> mkfs = {"mkfs.ext4", "-q", "-F", "-i", "1024"};
		if (features != nullptr) {
			mkfs.push_back("-O");
			mkfs.push_back(features);
		}
		if (label != nullptr) {
			mkfs.push_back("-L");
			mkfs.push_back(label);
		}
		mkfs.push_back(mImage);
		mMounted = ChildProcess::RunQuietly({"truncate", "-s", size, mImage})
			&& ChildProcess::RunQuietly(mkfs)
			&& ChildProcess::RunQuietly({"mount", "-o", "loop", mImage, mPoint});
	}
	~Mount() { Unmount(); }
	void Unmount()
	{
		if (mMounted)
			umount2(mPoint.c_str(), MNT_DETACH);
		mMounted = false;
	}
	bool Mounted() const { return mMounted; }
	const std::string& Point() const { return mPoint; }
	dev_t Device() const { return DeviceOf(mPoint); }

private:
	std::string mPoint;
	std::string mImage;
	bool mMounted = false;
};

#ifndef REQUIRE_ROOT
#define REQUIRE_ROOT()                                                                  \
	if (geteuid() != 0)                                                                 \
		GTEST_SKIP() << "real mounts need root: run the tests as root to check volumes"
#endif

}
