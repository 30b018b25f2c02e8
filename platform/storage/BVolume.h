#pragma once
// A mounted file system, known by its device id (the st_dev of its files).
// Device ids of Linux fit 32 bits for every device the kernel hands out, so the
// program's 32-bit device fields carry them unchanged.
#include <sys/types.h>

#include <string>

#include "platform/storage/MountTable.h"
#include "platform/storage/StorageDefs.h"
#include "platform/support/SupportDefs.h"

class BDirectory;

class BVolume {
public:
	BVolume();
	explicit BVolume(dev_t device);
	BVolume(const BVolume& other) = default;
	BVolume& operator=(const BVolume& other) = default;
	virtual ~BVolume();

	// B_BAD_VALUE when no file system of that device is mounted.
	status_t SetTo(dev_t device);
	void Unset();
	status_t InitCheck() const { return mStatus; }

	dev_t Device() const { return mDevice; }
	// The folder the volume is mounted on. Fails when that folder now shows
	// another file system (mounted over it) or cannot be opened.
	status_t GetRootDirectory(BDirectory* directory) const;
	// The file system's label, else its mount point; into B_FILE_NAME_LENGTH bytes.
	status_t GetName(char* name) const;

	// Kept on a device: neither in memory (tmpfs, ramfs) nor a kernel pseudo
	// file system (proc, sysfs, cgroup, ...).
	bool IsPersistent() const;
	// Keeps file types: the file system takes user extended attributes.
	bool KnowsMime() const;

	bool operator==(const BVolume& other) const { return mDevice == other.mDevice; }
	bool operator!=(const BVolume& other) const { return mDevice != other.mDevice; }

	// The label of the file system in the device or image at path, as libblkid
	// reads it from the file system itself (ext2/3/4, XFS, Btrfs, FAT, exFAT,
	// NTFS, ...); "" when it has none or the path cannot be read.
	static std::string ProbeLabel(const char* path);

private:
	friend class BVolumeRoster;

	// The volume of a mount table's entry; B_BAD_VALUE for none.
	status_t SetTo(const MountTable::Mount* mount);
	std::string LabelFromDisks() const;

	dev_t mDevice = 0;
	status_t mStatus = B_NO_INIT;
	std::string mMountPoint;
	uint64_t mMountId = 0;
	std::string mFsType;
	std::string mSource;
};
