#pragma once
// What the layers below the application reach of it: the program's own
// resources and its folder. The application object serves it from its
// construction to its destruction; at other times GAppFiles is null.
#include <cstddef>

#include "platform/support/SupportDefs.h"

class BEntry;

class CAppFiles {
public:
	// A fresh copy of the resource of that type and id, followed by a NUL;
	// *length gets the resource's size. The caller frees it with delete[].
	// Null when there is no such resource.
	virtual char* ResourceString(type_code type, int32 id, size_t* length) = 0;
	// Sets entry to path taken relative to the program's folder, without
	// following a final link. The entry need not exist.
	virtual status_t AppDir(BEntry* entry, const char* path) = 0;

	// ResourceString of the running executable, which holds the resources;
	// needs no application object.
	static char* ExecutableResource(type_code type, int32 id, size_t* length);

protected:
	~CAppFiles() = default;
};

extern CAppFiles* GAppFiles;
