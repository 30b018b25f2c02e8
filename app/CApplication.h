#pragma once
// The application object: starts the program, owns the main settings store,
// writes it when the program quits and reads the program's own resources.
#include <cstddef>

#include "platform/app/BApplication.h"
#include "platform/storage/BDirectory.h"
#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"

class BEntry;
class CPrefs;

class CApplication : public BApplication {
public:
	CApplication();
	~CApplication() override;

	bool QuitRequested() override;
	void ReadyToRun() override;
	void AboutRequested() override;

	// A fresh copy of the resource of that type and id, followed by a NUL;
	// *length gets the resource's size. The caller frees it with delete[].
	// Null when there is no such resource.
	char* ResourceString(type_code type, int32 id, size_t* length);
	// Sets entry to path taken relative to the program's folder, without
	// following a final link. The entry need not exist.
	status_t AppDir(BEntry* entry, const char* path);

	// The text of the about box, seven lines joined by "\n".
	static BString AboutText();
	// The address "Contact the Author…" writes to: the setting
	// "APP:Contact: Address", else the built-in one.
	static const char* ContactAddress();

private:
	BDirectory mAppDir;
};

extern CApplication* GApp;
extern CPrefs* GPrefsMain;
