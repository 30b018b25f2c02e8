/*
 * Gives commands the running executable's resources and paths relative to its folder, registered
 * as GAppFiles while the object lives.
 */
#include "cli/CCommandFiles.h"

#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"

CCommandFiles::CCommandFiles()
{
	GAppFiles = this;
}

CCommandFiles::~CCommandFiles()
{
	// Leaves the pointer alone if another object has replaced it.
	if (GAppFiles == this)
		GAppFiles = nullptr;
}

char* CCommandFiles::ResourceString(type_code type, int32 id, size_t* length)
{
	return ExecutableResource(type, id, length);
}

status_t CCommandFiles::AppDir(BEntry* entry, const char* path)
{
	BEntry program("/proc/self/exe", true);
	BDirectory folder;
	status_t status = program.GetParent(&folder);
	return status != B_OK ? status : entry->SetTo(&folder, path, false);
}
