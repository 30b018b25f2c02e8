#pragma once
// The well-known folders of the user and the system.
#include "platform/storage/StorageDefs.h"

class BPath;
class BVolume;

enum directory_which {
	B_USER_DIRECTORY = 3000,
	B_USER_SETTINGS_DIRECTORY = 3006,
	B_SYSTEM_TEMP_DIRECTORY = 1011
};

// B_USER_SETTINGS_DIRECTORY is $XDG_CONFIG_HOME (when absolute), else ~/.config;
// B_USER_DIRECTORY is $HOME; B_SYSTEM_TEMP_DIRECTORY is $TMPDIR, else /tmp.
// create makes the folder (and its parents) when missing. The volume is ignored.
status_t find_directory(directory_which which, BPath* path, bool create = false,
	BVolume* volume = nullptr);
status_t find_directory(directory_which which, dev_t volume, bool create, char* path,
	int32 length);
