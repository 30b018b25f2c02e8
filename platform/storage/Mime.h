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
// set, even one written by another process while the file is identified; a
// file the database cannot name stays untyped. Links are not followed.
// The work is always done before the call returns.
status_t update_mime_info(const char* path, int recursive, int synchronous, int force);
// One file, as update_mime_info without force, telling what it wrote: the
// type into written (B_MIME_TYPE_LENGTH bytes), "" when it wrote none (the
// file has a type, or the database cannot name it).
status_t identify_untyped_file(const char* path, char* written);
