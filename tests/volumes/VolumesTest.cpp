// Volumes over the mount table, and the watcher, against real mounts where the
// tests run as root (loop-mounted ext4 images in a temporary folder).
#include <sys/mount.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/app/AppDefs.h"
#include "platform/app/BMessage.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BVolume.h"
#include "platform/storage/BVolumeRoster.h"
#include "platform/storage/MountTable.h"
#include "platform/storage/MountWatcher.h"
#include "tests/common/LoopMount.h"

namespace {

// Registered just below as a global test environment, so googletest runs SetUp before the first
// test and any mount a test makes comes after UsePrivateMounts. Googletest also takes ownership of
// the object created there, so nothing here may delete it.
class PrivateMounts : public ::testing::Environment {
public:
	void SetUp() override { UsePrivateMounts(); }
};

::testing::Environment* const gMounts = ::testing::AddGlobalTestEnvironment(new PrivateMounts);

// Collects the watcher's notices for one device.
class Notices {
public:
	// The returned callable holds a bare pointer to this object, so the object has to outlive
	// whatever keeps the callable. It stores a copy of the notice under the lock, then wakes Next,
	// which may be waiting on another thread.
	MountWatcher::Sink Sink()
	{
		return [this](BMessage* notice) {
			std::lock_guard<std::mutex> guard(mLock);
			mNotices.push_back(*notice);
			mChanged.notify_all();
		};
	}
	// The opcode of the first notice about the device within a few seconds, or 0.
	int32 Next(dev_t device)
	{
		// The predicate runs once before any waiting, so a notice that is already queued is
		// returned at once. The lock is released while waiting, which lets the sink add to the
		// queue.
		std::unique_lock<std::mutex> guard(mLock);
		int32 opcode = 0;
		mChanged.wait_for(guard, std::chrono::seconds(5), [&] {
			for (auto it = mNotices.begin(); it != mNotices.end(); ++it) {
				int32 code = 0, value = 0;
				it->FindInt32("opcode", &code);
				// The field that carries the device depends on the opcode: "new device" for a
				// mount, "device" otherwise. A field that is not found leaves value at 0.
				it->FindInt32(code == B_DEVICE_MOUNTED ? "new device" : "device", &value);
				// The message holds the device as an int32, so the wanted dev_t is narrowed the
				// same way before comparing. Device 8:1, for example, is 2049 on both sides.
				if (it->what == B_NODE_MONITOR && value == int32(device)) {
					opcode = code;
					// Taking the match out lets the next call for the same device see the
					// following notice, while notices about other devices stay queued. The erase
					// invalidates the iterator, so the loop must be left right here.
					mNotices.erase(it);
					return true;
				}
			}
			return false;
		});
		return opcode;
	}

private:
	std::mutex mLock;
	std::condition_variable mChanged;
	std::deque<BMessage> mNotices;
};

}

TEST(MountTable, ParsesLines)
{
	// The rows cover optional fields before the lone "-" (none in the first, two in the second)
	// and octal escapes: \040 must come back as a space and \134 as a backslash. The last two must
	// be refused, one of them only because it has no separator.
	struct Case {
		const char* line;
		bool ok;
		unsigned major, minor;
		const char* point;
		const char* fsType;
	} cases[] = {
		{"28 1 254:0 / / rw,relatime - ext4 /dev/vda rw", true, 254, 0, "/", "ext4"},
		{"46 28 7:3 / /media/My\\040Disk ro,nosuid shared:7 master:2 - ext4 /dev/loop3 ro", true,
			7, 3, "/media/My Disk", "ext4"},
		{"22 28 0:21 / /proc rw - proc proc rw", true, 0, 21, "/proc", "proc"},
		{"50 28 8:1 / /back\\134slash rw - vfat /dev/sda1 rw", true, 8, 1, "/back\\slash", "vfat"},
		{"garbage", false, 0, 0, "", ""},
		{"22 28 0:21 / /proc rw no-separator proc proc", false, 0, 0, "", ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.line);
		MountTable::Mount mount;
		std::string root;
		ASSERT_EQ(MountTable::ParseLine(c.line, &mount, &root), c.ok);
		if (!c.ok)
			continue;
		EXPECT_EQ(mount.device, makedev(c.major, c.minor));
		EXPECT_EQ(mount.mountPoint, c.point);
		EXPECT_EQ(mount.fsType, c.fsType);
	}
}

TEST(MountTable, OneEntryPerDeviceAtItsWholeFileSystem)
{
	QTemporaryDir dir;
	std::string path = dir.filePath("mountinfo").toStdString();
	// The temporary stream is destroyed at the end of this statement, so the text is flushed and
	// closed before the table reads it.
	std::ofstream(path) << "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
		"60 28 8:1 /sub /bind rw - ext4 /dev/sdb1 rw\n"
		"61 28 8:1 / /data rw - ext4 /dev/sdb1 rw\n"
		"62 28 8:1 / /again rw - ext4 /dev/sdb1 rw\n"
		"63 28 254:0 /home /home rw - ext4 /dev/vda rw\n";
	MountTable table(path.c_str());
	// Five lines give two entries. For 8:1 the /sub line shows only part of the file system and is
	// passed over, /data is the first line with root "/", and /again does not replace it. The
	// /home line adds nothing for 254:0.
	ASSERT_EQ(table.Mounts().size(), 2u);
	EXPECT_EQ(table.Mounts()[0].mountPoint, "/");
	EXPECT_EQ(table.Mounts()[1].mountPoint, "/data");
	// Addresses are compared: Find points into the table's own list, so its result must not be
	// used after the table is gone.
	EXPECT_EQ(table.Find(makedev(8, 1)), &table.Mounts()[1]);
	EXPECT_EQ(table.Find(makedev(9, 9)), nullptr);
	EXPECT_TRUE(MountTable("/nonexistent/mountinfo").Mounts().empty());
}

TEST(Volume, RosterListsEachDeviceOnceWithTheRootAmongThem)
{
	BVolumeRoster roster;
	BVolume volume;
	std::vector<dev_t> seen;
	while (roster.GetNextVolume(&volume) == B_OK) {
		EXPECT_EQ(std::count(seen.begin(), seen.end(), volume.Device()), 0);
		seen.push_back(volume.Device());
		// Made from the table the roster read: the same as from the device.
		const BVolume fresh(volume.Device());
		char name[B_FILE_NAME_LENGTH];
		char freshName[B_FILE_NAME_LENGTH];
		ASSERT_EQ(volume.GetName(name), B_OK);
		ASSERT_EQ(fresh.GetName(freshName), B_OK);
		EXPECT_STREQ(name, freshName);
		EXPECT_EQ(volume.IsPersistent(), fresh.IsPersistent());
		BDirectory root;
		BDirectory freshRoot;
		// The two results are compared with each other rather than with B_OK, since a volume whose
		// folder is covered by another mount has no root folder to give.
		EXPECT_EQ(volume.GetRootDirectory(&root), fresh.GetRootDirectory(&freshRoot));
		EXPECT_STREQ(root.Path(), freshRoot.Path());
	}
	EXPECT_NE(std::count(seen.begin(), seen.end(), DeviceOf("/")), 0);
	// The loop above ran the roster to its end, and it keeps answering B_BAD_VALUE until Rewind
	// starts it over.
	EXPECT_EQ(roster.GetNextVolume(&volume), B_BAD_VALUE);
	roster.Rewind();
	EXPECT_EQ(roster.GetNextVolume(&volume), B_OK);

	BVolume boot;
	ASSERT_EQ(roster.GetBootVolume(&boot), B_OK);
	EXPECT_EQ(boot.Device(), DeviceOf("/"));
	BDirectory root;
	ASSERT_EQ(boot.GetRootDirectory(&root), B_OK);
	EXPECT_STREQ(root.Path(), "/");

	EXPECT_EQ(BVolume(makedev(4095, 77777)).InitCheck(), B_BAD_VALUE);
	EXPECT_FALSE(BVolume(makedev(4095, 77777)).IsPersistent());
	EXPECT_FALSE(BVolume(DeviceOf("/proc")).IsPersistent());
}

TEST(Volume, LoopMountedImagesAndMemoryFileSystems)
{
	REQUIRE_ROOT();
	QTemporaryDir dir;
	Mount labelled(dir, "labelled", "twdata");
	Mount plain(dir, "plain", nullptr);
	Mount memory(dir, "memory", nullptr, "tmpfs");
	ASSERT_TRUE(labelled.Mounted() && plain.Mounted() && memory.Mounted());

	char name[B_FILE_NAME_LENGTH];
	BVolume volume(labelled.Device());
	ASSERT_EQ(volume.InitCheck(), B_OK);
	ASSERT_EQ(volume.GetName(name), B_OK);
	EXPECT_STREQ(name, "twdata");
	EXPECT_TRUE(volume.IsPersistent());
	EXPECT_TRUE(volume.KnowsMime());
	BDirectory root;
	ASSERT_EQ(volume.GetRootDirectory(&root), B_OK);
	EXPECT_EQ(std::string(root.Path()), labelled.Point());

	// Without a label the name falls back to the mount point.
	ASSERT_EQ(BVolume(plain.Device()).GetName(name), B_OK);
	EXPECT_EQ(std::string(name), plain.Point());
	EXPECT_FALSE(BVolume(memory.Device()).IsPersistent());

	// A file system mounted over the volume's folder hides it: no root folder.
	dev_t hidden = plain.Device();
	Mount over(dir, "plain", "over", "ext4", "over");
	ASSERT_TRUE(over.Mounted());
	BVolume covered(hidden);
	// The device is still mounted, so the volume itself stays valid; only the lookup of its root
	// folder has to fail.
	ASSERT_EQ(covered.InitCheck(), B_OK);
	EXPECT_NE(covered.GetRootDirectory(&root), B_OK);
}

// Whether the running kernel mounts file systems of the type.
bool KernelMounts(const std::string& fsType)
{
	std::ifstream known("/proc/filesystems");
	std::string line;
	while (std::getline(known, line)) {
		// Lines look like "nodev", tab, "proc", or just a tab and "ext4"; the type is what follows
		// the tab. Without a tab, find gives npos, and adding 1 wraps to 0, so the whole line is
		// compared. A file system whose module is not loaded yet is not listed and counts as
		// unknown.
		if (line.substr(line.find('\t') + 1) == fsType)
			return true;
	}
	return false;
}

TEST(Volume, EveryFileSystemShowsItsLabelAsItsName)
{
	REQUIRE_ROOT();
	struct Case {
		const char* fsType;
		const char* label;
		const char* size;
		// The command without its last argument; the loop appends the image path to a copy.
		std::vector<std::string> mkfs;
	};
	const Case cases[] = {
		{"ext2", "TWEXT2", "4M", {"mkfs.ext2", "-q", "-F", "-L", "TWEXT2"}},
		{"ext3", "TWEXT3", "8M", {"mkfs.ext3", "-q", "-F", "-L", "TWEXT3"}},
		{"ext4", "TW EXT4", "4M", {"mkfs.ext4", "-q", "-F", "-L", "TW EXT4"}},
		{"xfs", "TWXFS", "300M", {"mkfs.xfs", "-q", "-L", "TWXFS"}},
		{"btrfs", "TWBTRFS", "128M", {"mkfs.btrfs", "-q", "-L", "TWBTRFS"}},
		{"vfat", "TWVFAT", "4M", {"mkfs.vfat", "-n", "TWVFAT"}},
		{"exfat", "TWEXFAT", "4M", {"mkfs.exfat", "-L", "TWEXFAT"}},
		{"ntfs3", "TWNTFS", "8M", {"mkfs.ntfs", "-q", "-F", "-f", "-L", "TWNTFS"}},
	};
	QTemporaryDir dir;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.fsType);
		const std::string image = dir.filePath(c.fsType).toStdString() + ".img";
		std::vector<std::string> mkfs = c.mkfs;
		mkfs.push_back(image);
		// This makes a sparse file, so even the 300M image takes little disk space before it is
		// formatted.
		ASSERT_TRUE(ChildProcess::RunQuietly({"truncate", "-s", c.size, image}));
		ASSERT_TRUE(ChildProcess::RunQuietly(mkfs, 60000));
		EXPECT_EQ(BVolume::ProbeLabel(image.c_str()), c.label);
		// Mounted, the label is the volume's name (where this kernel has the
		// file system; the image's label above holds for all of them).
		if (!KernelMounts(c.fsType))
			continue;
		const std::string point = dir.filePath(QString(c.fsType) + "-mount").toStdString();
		mkdir(point.c_str(), 0755);
		ASSERT_TRUE(ChildProcess::RunQuietly({"mount", "-t", c.fsType, "-o", "loop", image,
			point}));
		// The table's device: a Btrfs folder's own (stat) is that of its subvolume.
		const MountTable table;
		const auto mounted = std::find_if(table.Mounts().begin(), table.Mounts().end(),
			[&point](const MountTable::Mount& entry) { return entry.mountPoint == point; });
		ASSERT_NE(mounted, table.Mounts().end());
		char name[B_FILE_NAME_LENGTH];
		EXPECT_EQ(BVolume(mounted->device).GetName(name), B_OK);
		EXPECT_STREQ(name, c.label);
		BDirectory root;
		EXPECT_EQ(BVolume(mounted->device).GetRootDirectory(&root), B_OK);
		EXPECT_EQ(std::string(root.Path()), point);
		// A lazy unmount takes the folder out of the tree at once, even if something still holds
		// the file system open.
		umount2(point.c_str(), MNT_DETACH);
	}
	EXPECT_EQ(BVolume::ProbeLabel(dir.filePath("missing.img").toUtf8().constData()), "");
}

TEST(MountWatcher, ReportsMountsAndUnmountsOfRealDevices)
{
	REQUIRE_ROOT();
	QTemporaryDir dir;
	// Declared before the watcher so that it is destroyed after it; the sink points into this
	// object.
	Notices notices;
	MountWatcher watcher(notices.Sink());
	ASSERT_EQ(watcher.Start(), B_OK);

	Mount image(dir, "watched", "watched");
	ASSERT_TRUE(image.Mounted());
	dev_t device = image.Device();
	EXPECT_EQ(notices.Next(device), B_DEVICE_MOUNTED);

	// A second mount of the same device is the same volume: no notice.
	std::string bind = dir.filePath("bind").toStdString();
	mkdir(bind.c_str(), 0755);
	ASSERT_EQ(mount(image.Point().c_str(), bind.c_str(), nullptr, MS_BIND, nullptr), 0);
	umount2(bind.c_str(), MNT_DETACH);

	image.Unmount();
	// Next returns the oldest notice for the device, so a mount notice wrongly sent for the bind
	// mount would turn up here and fail the comparison.
	EXPECT_EQ(notices.Next(device), B_DEVICE_UNMOUNTED);
	watcher.Stop();
	// Stopping a watcher that has already stopped must return normally too.
	watcher.Stop();
}

TEST(MountWatcher, ComparesTheTableOnEachCheck)
{
	QTemporaryDir dir;
	std::string path = dir.filePath("mountinfo").toStdString();
	std::ofstream(path) << "28 1 254:0 / / rw - ext4 /dev/vda rw\n";
	Notices notices;
	MountWatcher watcher(notices.Sink(), path.c_str());
	// The file's content at this point is what the first Check compares with, so 254:0 counts as
	// already mounted.
	ASSERT_EQ(watcher.Start(), B_OK);
	std::ofstream(path) << "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
		"61 28 8:1 / /data rw - ext4 /dev/sdb1 rw\n";
	watcher.Check();
	EXPECT_EQ(notices.Next(makedev(8, 1)), B_DEVICE_MOUNTED);
	// Opening the stream truncates the file, so 254:0 disappears while 8:1 stays, and the next
	// Check finds just the one unmount.
	std::ofstream(path) << "61 28 8:1 / /data rw - ext4 /dev/sdb1 rw\n";
	watcher.Check();
	EXPECT_EQ(notices.Next(makedev(254, 0)), B_DEVICE_UNMOUNTED);

	BMessage notice;
	// Builds the notice without a running watcher. Device 7:2 is stored as the int32 1794 and must
	// widen back to the same dev_t.
	MountWatcher::MakeMountedNotice(&notice, makedev(7, 2));
	int32 opcode = 0, device = 0;
	EXPECT_EQ(notice.what, uint32(B_NODE_MONITOR));
	EXPECT_EQ(notice.FindInt32("opcode", &opcode), B_OK);
	EXPECT_EQ(notice.FindInt32("new device", &device), B_OK);
	EXPECT_EQ(opcode, B_DEVICE_MOUNTED);
	EXPECT_EQ(dev_t(device), makedev(7, 2));
	// A table that cannot be opened makes Start itself fail, rather than counting as an empty
	// table.
	EXPECT_EQ(MountWatcher(notices.Sink(), "/nonexistent").Start(), B_ENTRY_NOT_FOUND);
}
