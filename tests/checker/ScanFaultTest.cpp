// The scan engine under faults, as root on loop-mounted ext4: files removed,
// folders made unreadable and the volume unmounted while it walks, and
// attributes of 64 KiB. No crash, nothing counted twice, and the run ends.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/storage/BEntry.h"
#include "registry/CMediaTypeList.h"
#include "scan/CFinding.h"
#include "scan/CFindingSink.h"
#include "scan/CScan.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/LoopMount.h"
#include "tests/common/WithoutFileRights.h"

namespace {

constexpr int FOLDERS = 40;
constexpr int FILES = 8000;
const char* const APP = "application/x-vnd.Be-elfexecutable";

// Keeps every finding as "kind type path".
class CRecorder : public CFindingSink {
public:
	bool Found(const CFinding& finding) override
	{
		mFindings.push_back(std::to_string(finding.kind) + " " + finding.Group() + " "
			+ finding.path);
		return true;
	}

	std::vector<std::string> mFindings;
};

class ScanFaults : public ::testing::Test {
protected:
	static void SetUpTestSuite() { UsePrivateMounts(); }

	void SetUp() override
	{
		if (geteuid() != 0)
			GTEST_SKIP() << "real mounts need root: run the tests as root to see scan faults";
		ASSERT_TRUE(mDir.isValid());
	}

	// A volume of FOLDERS folders holding FILES files of an unregistered type:
	// with an empty registered list every file is one finding.
	void MakeVolume(Mount& volume)
	{
		ASSERT_TRUE(volume.Mounted());
		for (int i = 0; i < FOLDERS; i++)
			mkdir(Folder(volume, i).c_str(), 0755);
		for (int i = 0; i < FILES; i++) {
			const std::string path = File(volume, i);
			std::ofstream(path).put('x');
			ASSERT_EQ(setxattr(path.c_str(), "user.mime_type", "foo/bar", 7, 0), 0);
		}
	}

	static std::string Folder(const Mount& volume, int index)
	{
		return volume.Point() + "/d" + std::to_string(index);
	}
	static std::string File(const Mount& volume, int index)
	{
		return Folder(volume, index % FOLDERS) + "/f" + std::to_string(index);
	}

	// The run, with the fault (if any) made on a thread of its own once the
	// walk has met some files.
	void ScanWith(const std::string& root, const std::function<void()>& fault,
		bool withoutFileRights = false)
	{
		mScan.StartRun(CScanOptions());
		std::thread faulty([&] {
			const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
			while (fault && mScan.Files() < 50 && std::chrono::steady_clock::now() < end)
				std::this_thread::yield();
			if (fault)
				fault();
		});
		{
			// Capabilities are a thread's own: only the walk loses them.
			std::unique_ptr<WithoutFileRights> rights(
				withoutFileRights ? new WithoutFileRights : nullptr);
			BEntry entry(root.c_str());
			mScan.CheckDir(&entry);
		}
		mScan.FinishRun();
		faulty.join();
	}

	void ExpectNothingTwice(int files)
	{
		const std::set<std::string> unique(mRecorder.mFindings.begin(),
			mRecorder.mFindings.end());
		EXPECT_EQ(unique.size(), mRecorder.mFindings.size()) << "a finding came twice";
		EXPECT_EQ(mScan.Findings(), static_cast<int32>(mRecorder.mFindings.size()));
		EXPECT_LE(mScan.Files(), files);
		printf("[ figure   ] %d of %d files met, %d folders, %d findings\n", mScan.Files(),
			files, mScan.Folders(), mScan.Findings());
	}

	QTemporaryDir mDir;
	CMediaTypeList mTypes;
	CRecorder mRecorder;
	CScan mScan{&mTypes, &mRecorder};
};

}  // namespace

TEST_F(ScanFaults, FilesRemovedWhileTheScanRuns)
{
	Mount volume(mDir, "gone", "gone", "ext4", nullptr, "32M");
	MakeVolume(volume);
	// From the end of the walk backwards, so the walk meets names that go.
	ScanWith(volume.Point(), [&] {
		for (int i = FILES - 1; i >= 0; i--)
			unlink(File(volume, i).c_str());
	});
	ExpectNothingTwice(FILES);
	EXPECT_EQ(mScan.Folders(), FOLDERS + 1) << "the folders and lost+found";
}

TEST_F(ScanFaults, FoldersMadeUnreadableWhileTheScanRuns)
{
	Mount volume(mDir, "shut", "shut", "ext4", nullptr, "32M");
	MakeVolume(volume);
	ScanWith(volume.Point(), [&] {
		for (int i = FOLDERS - 1; i >= 0; i--)
			chmod(Folder(volume, i).c_str(), 0);
	}, true);
	ExpectNothingTwice(FILES);
	EXPECT_EQ(mScan.Folders(), FOLDERS + 1) << "the folders and lost+found";
}

TEST_F(ScanFaults, AVolumeUnmountedWhileTheScanRuns)
{
	Mount volume(mDir, "lazy", "lazy", "ext4", nullptr, "32M");
	MakeVolume(volume);
	ScanWith(volume.Point(), [&] { umount2(volume.Point().c_str(), MNT_DETACH); });
	volume.Unmount();
	ExpectNothingTwice(FILES);
}

// Another volume mounted inside the one checked (as /proc lies inside "/")
// is its own volume: the walk does not go into it.
TEST_F(ScanFaults, AWalkStaysOnItsOwnVolume)
{
	Mount volume(mDir, "outer", "outer", "ext4", nullptr, "32M");
	MakeVolume(volume);
	Mount inner(mDir, "outer/d0/inner", nullptr, "tmpfs");
	ASSERT_TRUE(inner.Mounted());
	std::ofstream(inner.Point() + "/untyped").put('x');
	ScanWith(volume.Point(), nullptr);
	EXPECT_EQ(mScan.Findings(), FILES);
	for (const std::string& finding : mRecorder.mFindings)
		EXPECT_EQ(finding.find("/inner"), std::string::npos) << finding;
}

TEST_F(ScanFaults, AttributesOf64KiBOnAVolumeThatKeepsThemInInodes)
{
	const std::string image = mDir.filePath("big.img").toStdString();
	const std::string point = mDir.filePath("big").toStdString();
	mkdir(point.c_str(), 0755);
	if (!ChildProcess::RunQuietly({"truncate", "-s", "32M", image})
		|| !ChildProcess::RunQuietly({"mkfs.ext4", "-q", "-F", "-O", "ea_inode", image})
		|| !ChildProcess::RunQuietly({"mount", "-o", "loop", image, point}))
		GTEST_SKIP() << "no ext4 with ea_inode here";
	struct Unmount {
		std::string point;
		~Unmount() { umount2(point.c_str(), MNT_DETACH); }
	} unmount{point};
	// Some 4,000 supported types, and a type as long as an attribute may be.
	std::string supported;
	for (int i = 0; supported.size() + 20 < 65536; i++)
		supported += "application/x-t" + std::to_string(10000 + i) + "\n";
	const std::string longType(65536, 'a');
	const std::string app = point + "/app";
	const std::string file = point + "/long";
	std::ofstream(app).put('x');
	std::ofstream(file).put('x');
	ASSERT_EQ(setxattr(app.c_str(), "user.mime_type", APP, strlen(APP), 0), 0);
	ASSERT_EQ(setxattr(app.c_str(), "user.BEOS:APP_SIG", "application/x-vnd.big", 21, 0), 0);
	ASSERT_EQ(setxattr(app.c_str(), "user.BEOS:FILE_TYPES", supported.data(), supported.size(),
		0), 0) << "a 64 KiB attribute";
	ASSERT_EQ(setxattr(file.c_str(), "user.mime_type", longType.data(), longType.size(), 0), 0);
	// The supported types are all acceptable: "x-" types of a registered one.
	mTypes.AddMediaType("application|2000-09-11");
	ScanWith(point, nullptr);
	ExpectNothingTwice(2);
	EXPECT_EQ(mScan.Files(), 2);
	EXPECT_EQ(mRecorder.mFindings, std::vector<std::string>{"1 " + std::string(239, 'a') + " "
		+ file}) << "a type is read into its 240-byte buffer, cut";
}
