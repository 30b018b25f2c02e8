/*
 * Reads a mountinfo table once, in the constructor, and answers look-ups by device from memory
 * afterwards. Each line goes through ParseLine, which splits the fields and undoes the kernel's
 * escapes, then through Add, which keeps one entry per device. The mount points go into a list of
 * their own before Add decides, so that list also holds the mounts Add drops.
 */
#include "platform/storage/MountTable.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

MountTable::MountTable(const char* path)
{
	std::ifstream in(path);
	std::string line;
	while (std::getline(in, line)) {
		Mount mount;
		std::string root;
		if (!ParseLine(line, &mount, &root))
			continue;
		mMountPoints.push_back(mount.mountPoint);
		Add(mount, root == "/");
	}
}

const MountTable::Mount* MountTable::Find(dev_t device) const
{
	for (const Mount& mount : mMounts) {
		if (mount.device == device)
			return &mount;
	}
	return nullptr;
}

// A bind mount of a subfolder shares the device of its file system; the volume's
// root is the mount of the whole file system when there is one.
void MountTable::Add(const Mount& mount, bool wholeFileSystem)
{
	// mMounts and mWhole run in step, index by index. A whole mount takes the place of a
	// subfolder's entry once; later mounts of the device change nothing.
	for (size_t i = 0; i < mMounts.size(); i++) {
		if (mMounts[i].device != mount.device)
			continue;
		if (wholeFileSystem && !mWhole[i]) {
			mMounts[i] = mount;
			mWhole[i] = true;
		}
		return;
	}
	mMounts.push_back(mount);
	mWhole.push_back(wholeFileSystem);
}

// "36 35 98:0 /root /mnt/point rw,noatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro"
bool MountTable::ParseLine(const std::string& line, Mount* mount, std::string* root)
{
	std::istringstream fields(line);
	std::string id, parent, majorMinor, mountPoint, options;
	if (!(fields >> id >> parent >> majorMinor >> *root >> mountPoint >> options))
		return false;
	std::string field;
	// The number of optional fields ("shared:1") varies, even down to none, so only the lone "-"
	// tells where the type and source begin.
	while (fields >> field && field != "-") {
	}
	if (field != "-" || !(fields >> mount->fsType >> mount->source))
		return false;

	unsigned int major = 0, minor = 0;
	if (std::sscanf(majorMinor.c_str(), "%u:%u", &major, &minor) != 2)
		return false;
	mount->device = makedev(major, minor);
	mount->mountId = std::strtoull(id.c_str(), nullptr, 10);
	mount->mountPoint = Unescape(mountPoint);
	*root = Unescape(*root);
	mount->source = Unescape(mount->source);
	return true;
}

std::string MountTable::Unescape(const std::string& text)
{
	std::string result;
	result.reserve(text.size());
	for (size_t i = 0; i < text.size(); i++) {
		// The first digit stops at 3 so that the value fits a byte: "\040" gives 0*64 + 4*8 + 0 =
		// 32, a blank, and "\377" gives 255. A backslash without three such digits stays as it is.
		if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3'
			&& text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
			result += char((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
			i += 3;
		} else
			result += text[i];
	}
	return result;
}
