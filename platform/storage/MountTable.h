#pragma once
// The mounted file systems of this process, as /proc/self/mountinfo lists them:
// one entry per device (the first mount of its whole file system), in the
// table's order.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class MountTable {
public:
	struct Mount {
		dev_t device = 0;
		// The kernel's id of this mount (statx's stx_mnt_id).
		uint64_t mountId = 0;
		std::string mountPoint;
		std::string fsType;
		std::string source;
	};

	// Reads the table of the given file (the kernel's by default); an empty
	// table when it cannot be read.
	explicit MountTable(const char* path = DEFAULT_PATH);

	const std::vector<Mount>& Mounts() const { return mMounts; }
	// Every mount point of the table, bind mounts and further mounts of a
	// device included.
	const std::vector<std::string>& MountPoints() const { return mMountPoints; }
	// The entry of the device, or null.
	const Mount* Find(dev_t device) const;

	// One line of the table; false for a line that is not a mount.
	static bool ParseLine(const std::string& line, Mount* mount, std::string* root);
	// A mount point with the kernel's octal escapes ("\040" for a blank) undone.
	static std::string Unescape(const std::string& text);

	static constexpr const char* DEFAULT_PATH = "/proc/self/mountinfo";

private:
	void Add(const Mount& mount, bool wholeFileSystem);

	std::vector<Mount> mMounts;
	std::vector<bool> mWhole;
	std::vector<std::string> mMountPoints;
};
