#pragma once
// Type lengths, icon sizes and identification of files by their content.
#include "platform/support/SupportDefs.h"

// A type buffer: the longest type (239 bytes) and its NUL.
inline constexpr int32 B_MIME_TYPE_LENGTH = 240;

enum icon_size {
	B_LARGE_ICON = 32,
	B_MINI_ICON = 16
};

// The type of executables.
inline constexpr const char* B_APP_MIME_TYPE = "application/x-vnd.Be-elfexecutable";

// Identifies the file (or, with recursive, every file below the folder) by
// content and name through the desktop's type database and writes the result
// as the file's type. Files that already have a type keep it unless force is
// set; a file the database cannot name stays untyped. Links are not followed.
// The work is always done before the call returns.
status_t update_mime_info(const char* path, int recursive, int synchronous, int force);
