#pragma once
// The mounted volumes one by one, and notices of mounts and unmounts.
#include <sys/types.h>

#include <vector>

#include "platform/app/BMessenger.h"
#include "platform/storage/MountTable.h"
#include "platform/support/SupportDefs.h"

class BVolume;
class MountWatcher;

class BVolumeRoster {
public:
	BVolumeRoster();
	virtual ~BVolumeRoster();

	// The next mounted volume, one per device, in the order of the mount
	// table; B_BAD_VALUE after the last one. The table is read once, at the
	// first call after construction or Rewind: the volumes are those mounted
	// then (the watcher tells what changes after).
	status_t GetNextVolume(BVolume* volume);
	void Rewind();
	// The volume mounted on "/".
	status_t GetBootVolume(BVolume* volume);

	// Sends the target a B_NODE_MONITOR message for every device mounted
	// ("opcode" B_DEVICE_MOUNTED, int32 "new device") or unmounted ("opcode"
	// B_DEVICE_UNMOUNTED, int32 "device") from now on, until StopWatching. A
	// second call replaces the target.
	status_t StartWatching(BMessenger target);
	void StopWatching();

	BVolumeRoster(const BVolumeRoster&) = delete;
	BVolumeRoster& operator=(const BVolumeRoster&) = delete;

private:
	std::vector<MountTable::Mount> mMounts;
	size_t mNext = 0;
	bool mRead = false;
	MountWatcher* mWatcher = nullptr;
};
