/*
 * Turns a folder constant into a path taken from the environment, with the password database or a
 * fixed path behind it. Both find_directory overloads go through FolderOf: the buffer version
 * calls the BPath version and copies its result. An empty string from FolderOf means no folder is
 * known and becomes B_ENTRY_NOT_FOUND.
 */
#include "platform/storage/FindDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/storage/BDirectory.h"
#include "platform/storage/BPath.h"

namespace {

// An environment value counts only when it is an absolute path.
const char* AbsoluteEnv(const char* name)
{
	const char* value = getenv(name);
	return value != nullptr && value[0] == '/' ? value : nullptr;
}

std::string HomeFolder()
{
	if (const char* home = AbsoluteEnv("HOME"))
		return home;
	struct passwd* user = getpwuid(getuid());
	return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

std::string FolderOf(directory_which which)
{
	switch (which) {
		case B_USER_DIRECTORY:
			return HomeFolder();
		case B_USER_SETTINGS_DIRECTORY: {
			if (const char* config = AbsoluteEnv("XDG_CONFIG_HOME"))
				return config;
			std::string home = HomeFolder();
			// Without a home the result stays empty; adding the suffix anyway would name
			// "/.config" at the root.
			return home.empty() ? "" : home + "/.config";
		}
		case B_SYSTEM_TEMP_DIRECTORY: {
			const char* temp = AbsoluteEnv("TMPDIR");
			return temp != nullptr ? temp : "/tmp";
		}
	}
	return "";
}

}  // namespace

status_t find_directory(directory_which which, BPath* path, bool create, BVolume* /*volume*/)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	std::string folder = FolderOf(which);
	if (folder.empty()) {
		// A failure leaves no earlier path behind that a caller could mistake for the answer.
		path->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	if (create) {
		// The settings folder is private to the user, as the desktop keeps it.
		status_t status = create_directory(folder.c_str(), 0700);
		if (status != B_OK) {
			path->Unset();
			return status;
		}
	}
	return path->SetTo(folder.c_str());
}

status_t find_directory(directory_which which, dev_t /*volume*/, bool create, char* path,
	int32 length)
{
	if (path == nullptr || length <= 0)
		return B_BAD_VALUE;
	BPath found;
	status_t status = find_directory(which, &found, create);
	if (status != B_OK)
		return status;
	// The length includes the NUL: "/tmp" needs 5, and with 4 the buffer stays untouched.
	if (strlen(found.Path()) >= static_cast<size_t>(length))
		return B_BUFFER_OVERFLOW;
	strcpy(path, found.Path());
	return B_OK;
}
