#pragma once
// Takes the file access rights away from this thread while it lives, so a
// test running as root meets an unreadable folder as a user does.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class WithoutFileRights {
public:
	WithoutFileRights()
	{
		if (syscall(SYS_capget, &mHeader, mSaved) != 0)
			return;
		__user_cap_data_struct reduced[2] = {mSaved[0], mSaved[1]};
		reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
		mChanged = syscall(SYS_capset, &mHeader, reduced) == 0;
	}
	~WithoutFileRights()
	{
		if (mChanged)
			syscall(SYS_capset, &mHeader, mSaved);
	}
	WithoutFileRights(const WithoutFileRights&) = delete;
	WithoutFileRights& operator=(const WithoutFileRights&) = delete;

private:
	__user_cap_header_struct mHeader{_LINUX_CAPABILITY_VERSION_3, 0};
	__user_cap_data_struct mSaved[2] = {};
	bool mChanged = false;
};
