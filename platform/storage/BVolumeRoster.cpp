/*
 * Hands out mounted volumes one per call from a stored copy of the mount table, and forwards mount
 * changes to a messenger through a watcher it owns. Iteration and watching share no state, so
 * restarting one leaves the other as it was.
 */
#include "platform/storage/BVolumeRoster.h"

#include "platform/app/BMessage.h"
#include "platform/storage/BVolume.h"
#include "platform/storage/MountTable.h"
#include "platform/storage/MountWatcher.h"

BVolumeRoster::BVolumeRoster()
{
}

BVolumeRoster::~BVolumeRoster()
{
	StopWatching();
}

status_t BVolumeRoster::GetNextVolume(BVolume* volume)
{
	if (volume == nullptr)
		return B_BAD_VALUE;
	if (!mRead) {
		mMounts = MountTable().Mounts();
		mRead = true;
	}
	if (mNext >= mMounts.size())
		return B_BAD_VALUE;
	// The position moves on even when SetTo fails, so the next call tries the following mount.
	return volume->SetTo(&mMounts[mNext++]);
}

void BVolumeRoster::Rewind()
{
	mNext = 0;
	mRead = false;
}

status_t BVolumeRoster::GetBootVolume(BVolume* volume)
{
	if (volume == nullptr)
		return B_BAD_VALUE;
	MountTable table;
	for (const MountTable::Mount& mount : table.Mounts()) {
		if (mount.mountPoint == "/")
			return volume->SetTo(&mount);
	}
	return B_ENTRY_NOT_FOUND;
}

status_t BVolumeRoster::StartWatching(BMessenger target)
{
	StopWatching();
	// The messenger is captured by value.
	mWatcher = new MountWatcher([target](BMessage* notice) { target.SendMessage(notice); });
	status_t status = mWatcher->Start();
	if (status != B_OK)
		StopWatching();
	return status;
}

void BVolumeRoster::StopWatching()
{
	delete mWatcher;
	mWatcher = nullptr;
}
