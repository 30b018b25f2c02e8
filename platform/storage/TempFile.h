#pragma once
// A new file of its own beside another, for writes that replace a file whole:
// written there, then renamed over the old one.
#include "platform/storage/BDirectory.h"
#include "platform/storage/BFile.h"
#include "platform/support/BString.h"

// Creates ".NAME.tmp.PID.N" in the folder, with the first N that is free, and
// opens it with the mode (B_CREATE_FILE and B_FAIL_IF_EXISTS are added).
status_t create_temp_file(const BDirectory* dir, const char* name, uint32 openMode, BFile* file,
	BString* tempName);
