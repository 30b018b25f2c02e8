#pragma once
// The program's files for a command, which makes no application object: the
// resources of the running executable and the folder it lies in.
#include "common/CAppFiles.h"

class CCommandFiles : public CAppFiles {
public:
	CCommandFiles();
	~CCommandFiles();

	char* ResourceString(type_code type, int32 id, size_t* length) override;
	status_t AppDir(BEntry* entry, const char* path) override;
};
