#pragma once
// What every entry and node can say about itself.
#include <sys/stat.h>

#include "platform/support/SupportDefs.h"

class BStatable {
public:
	virtual ~BStatable();

	// The stat of the node; for an entry set without traversing, of the link itself.
	virtual status_t GetStat(struct stat* st) const = 0;

	// True only for a regular file, a real folder, a symbolic link itself.
	virtual bool IsFile() const;
	virtual bool IsDirectory() const;
	virtual bool IsSymLink() const;

	status_t GetSize(off_t* size) const;
	status_t GetModificationTime(time_t* mtime) const;
	status_t GetPermissions(mode_t* permissions) const;
};
