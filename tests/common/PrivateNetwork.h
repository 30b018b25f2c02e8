#pragma once
// A network namespace of the test's own (as root): its loopback, with
// 127.0.0.1 and ::1, is seen by no other process, so its servers meet nobody
// else's and need nothing of the machine's network.
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

// Moves the test process into it and brings its loopback up; call it before
// any thread starts. False when not root or the kernel refuses: the tests then
// use the machine's loopback.
inline bool UsePrivateNetwork()
{
	if (geteuid() != 0 || unshare(CLONE_NEWNET) != 0)
		return false;
	const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	ifreq loopback = {};
	std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
	bool up = probe >= 0 && ioctl(probe, SIOCGIFFLAGS, &loopback) == 0;
	loopback.ifr_flags |= IFF_UP | IFF_RUNNING;
	up = up && ioctl(probe, SIOCSIFFLAGS, &loopback) == 0;
	if (probe >= 0)
		close(probe);
	return up;
}
