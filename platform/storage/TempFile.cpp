/*
 * Tries numbered names from 0 upwards until an exclusive create gives any result other than a
 * taken name.
 */
#include "platform/storage/TempFile.h"

#include <unistd.h>

namespace {

constexpr int32 MAX_NAME_TRIES = 1000;

}  // namespace

status_t create_temp_file(const BDirectory* dir, const char* name, uint32 openMode, BFile* file,
	BString* tempName)
{
	for (int32 i = 0; i < MAX_NAME_TRIES; i++) {
		tempName->SetTo(".");
		*tempName << name << ".tmp." << static_cast<int32>(getpid()) << "." << i;
		status_t status = file->SetTo(dir, tempName->String(),
			openMode | B_CREATE_FILE | B_FAIL_IF_EXISTS);
		// Success and other errors both end the search, and tempName then holds the name just
		// tried.
		if (status != B_FILE_EXISTS)
			return status;
	}
	return B_FILE_EXISTS;
}
