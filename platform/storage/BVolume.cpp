#include "platform/storage/BVolume.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <blkid/blkid.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

#include "platform/storage/BDirectory.h"
#include "platform/storage/MountTable.h"

namespace {

// File systems that live in memory or are views of the kernel.
const std::set<std::string> VOLATILE_TYPES = {
	"autofs", "binfmt_misc", "bpf", "cgroup", "cgroup2", "configfs", "debugfs", "devpts",
	"devtmpfs", "efivarfs", "fuse.gvfsd-fuse", "fuse.portal", "fusectl", "hugetlbfs",
	"mqueue", "nsfs", "proc", "pstore", "ramfs", "rpc_pipefs", "securityfs", "selinuxfs",
	"sysfs", "tmpfs", "tracefs"
};

// udev writes blanks and other bytes of a label as "\x20".
std::string UnescapeUdev(const char* name)
{
	std::string result;
	for (const char* p = name; *p != '\0'; p++) {
		unsigned int byte = 0;
		// "My\x20Disk" becomes "My Disk": 3 is added to p here and the loop adds the fourth. The
		// tests run left to right, so a text that ends early is not read past its NUL.
		if (p[0] == '\\' && p[1] == 'x' && std::isxdigit((unsigned char)p[2])
			&& std::isxdigit((unsigned char)p[3]) && std::sscanf(p + 2, "%2x", &byte) == 1) {
			result += char(byte);
			p += 3;
		} else
			result += *p;
	}
	return result;
}

// The image file behind a loop device ("/dev/loop3"), or "".
std::string LoopBackingFile(const std::string& source)
{
	if (source.rfind("/dev/loop", 0) != 0)
		return "";
	// For "/dev/loop3" substr(5) leaves "loop3". If the file cannot be opened, getline leaves path
	// empty.
	std::ifstream in("/sys/block/" + source.substr(5) + "/loop/backing_file");
	std::string path;
	std::getline(in, path);
	return path;
}

}

BVolume::BVolume()
{
}

BVolume::BVolume(dev_t device)
{
	SetTo(device);
}

BVolume::~BVolume()
{
}

status_t BVolume::SetTo(dev_t device)
{
	MountTable table;
	return SetTo(table.Find(device));
}

status_t BVolume::SetTo(const MountTable::Mount* mount)
{
	Unset();
	if (mount == nullptr)
		return mStatus = B_BAD_VALUE;
	mDevice = mount->device;
	mMountPoint = mount->mountPoint;
	mMountId = mount->mountId;
	mFsType = mount->fsType;
	mSource = mount->source;
	return mStatus = B_OK;
}

void BVolume::Unset()
{
	mDevice = 0;
	mStatus = B_NO_INIT;
	mMountPoint.clear();
	mMountId = 0;
	mFsType.clear();
	mSource.clear();
}

status_t BVolume::GetRootDirectory(BDirectory* directory) const
{
	if (mStatus != B_OK || directory == nullptr)
		return B_BAD_VALUE;
	// The folder must still show this mount, not one mounted over it. Its
	// own device may differ from the table's (a Btrfs subvolume's has its
	// own), so the mount is told by its id where the kernel gives one.
	struct statx st;
	if (statx(AT_FDCWD, mMountPoint.c_str(), 0, STATX_MNT_ID, &st) != 0)
		return status_from_errno(errno);
	const bool ours = (st.stx_mask & STATX_MNT_ID) != 0 ? st.stx_mnt_id == mMountId
		: makedev(st.stx_dev_major, st.stx_dev_minor) == mDevice;
	if (!ours)
		return B_ENTRY_NOT_FOUND;
	return directory->SetTo(mMountPoint.c_str());
}

status_t BVolume::GetName(char* name) const
{
	if (mStatus != B_OK || name == nullptr)
		return B_BAD_VALUE;
	// The device itself where it may be read (root, the disk group), else
	// udev's links, else the image behind a loop device.
	std::string label = ProbeLabel(mSource.c_str());
	if (label.empty())
		label = LabelFromDisks();
	if (label.empty())
		label = ProbeLabel(LoopBackingFile(mSource).c_str());
	if (label.empty())
		label = mMountPoint;
	std::strncpy(name, label.c_str(), B_FILE_NAME_LENGTH - 1);
	name[B_FILE_NAME_LENGTH - 1] = '\0';
	return B_OK;
}

bool BVolume::IsPersistent() const
{
	return mStatus == B_OK && VOLATILE_TYPES.count(mFsType) == 0;
}

bool BVolume::KnowsMime() const
{
	if (mStatus != B_OK)
		return false;
	char probe;
	// Size 0 asks only for the length, so probe is not written. A mount point without the
	// attribute still counts as yes; of the errors only ENOTSUP means no.
	if (getxattr(mMountPoint.c_str(), "user.mime_type", &probe, 0) >= 0)
		return true;
	return errno != ENOTSUP;
}

// The labels udev knows, as links in /dev/disk/by-label to the block devices.
std::string BVolume::LabelFromDisks() const
{
	static const char* const FOLDER = "/dev/disk/by-label";
	DIR* folder = opendir(FOLDER);
	if (folder == nullptr)
		return "";
	std::string label;
	while (struct dirent* entry = readdir(folder)) {
		if (entry->d_name[0] == '.')
			continue;
		struct stat st;
		std::string path = std::string(FOLDER) + "/" + entry->d_name;
		// stat follows the link to the block device, and st_rdev is the number of the device that
		// node stands for.
		if (stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == mDevice) {
			label = UnescapeUdev(entry->d_name);
			break;
		}
	}
	closedir(folder);
	return label;
}

std::string BVolume::ProbeLabel(const char* path)
{
	if (path == nullptr || path[0] != '/')
		return "";
	blkid_probe probe = blkid_new_probe_from_filename(path);
	if (probe == nullptr)
		return "";
	blkid_probe_enable_superblocks(probe, 1);
	blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL);
	const char* value = nullptr;
	std::string label;
	if (blkid_do_safeprobe(probe) == 0 && blkid_probe_lookup_value(probe, "LABEL", &value,
			nullptr) == 0 && value != nullptr)
		label = value;
	blkid_free_probe(probe);
	return label;
}
