#pragma once
// The application object: starts the program, owns the main settings store,
// writes it when the program quits and reads the program's own resources.
#include <cstddef>

#include "common/CAppFiles.h"
#include "platform/app/BApplication.h"
#include "platform/storage/BDirectory.h"
#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"

class BEntry;

class CApplication : public BApplication, public CAppFiles {
public:
	CApplication();
	~CApplication() override;

	bool QuitRequested() override;
	void ReadyToRun() override;
	void AboutRequested() override;

	char* ResourceString(type_code type, int32 id, size_t* length) override;
	status_t AppDir(BEntry* entry, const char* path) override;

	// The text of the about box, seven lines joined by "\n".
	static BString AboutText();
	// The address "Contact the Author…" writes to: the setting
	// "APP:Contact: Address", else the built-in one.
	static BString ContactAddress();

private:
	BDirectory mAppDir;
};

extern CApplication* GApp;
