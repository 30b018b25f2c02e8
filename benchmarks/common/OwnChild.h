#pragma once
// What a benchmark needs that starts itself again as the program it measures:
// the platform of its runs, its own path, and their environment.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// On a display (xvfb-run sets DISPLAY) the runs show on it, else offscreen.
inline void use_display_or_offscreen()
{
	setenv("QT_QPA_PLATFORM", getenv("DISPLAY") != nullptr ? "xcb"
		: getenv("WAYLAND_DISPLAY") != nullptr ? "wayland" : "offscreen", 0);
}

// This program's path, "" when it cannot be read.
inline std::string own_path()
{
	char self[4096];
	const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
	return length > 0 ? std::string(self, size_t(length)) : std::string();
}

// The benchmark's own environment, with a home, settings and runtime folder
// of its own (the folder at path).
inline std::vector<std::string> fresh_home_environment(const std::string& path)
{
	std::vector<std::string> environment = {"HOME=" + path, "XDG_CONFIG_HOME=" + path + "/.config",
		"XDG_RUNTIME_DIR=" + path};
	for (char** entry = environ; *entry != nullptr; entry++) {
		if (std::strncmp(*entry, "HOME=", 5) != 0 && std::strncmp(*entry, "XDG_CONFIG_HOME=", 16) != 0
			&& std::strncmp(*entry, "XDG_RUNTIME_DIR=", 16) != 0)
			environment.push_back(*entry);
	}
	return environment;
}

// The entries as posix_spawn takes them, null-ended; they point into
// entries, which must outlive them.
inline std::vector<char*> spawn_list(std::vector<std::string>& entries)
{
	std::vector<char*> list;
	for (std::string& entry : entries)
		list.push_back(entry.data());
	list.push_back(nullptr);
	return list;
}
