#pragma once
// The settings store: named, typed values kept as one flattened message in a
// file of the user's settings folder.
#include "platform/app/BMessage.h"
#include "platform/support/BRect.h"
#include "platform/support/BString.h"
#include "settings/CSetting.h"

class BDirectory;

class CPrefs : public BMessage {
public:
	// The file name, and the subfolder of the user's settings folder that holds
	// it (NULL: the settings folder itself).
	CPrefs(const char* name, const char* folder);
	~CPrefs() override;

	void SetName(const char* name, const char* folder);

	// The store's folder, made when missing; 0, -1 or the platform's status.
	status_t SettingsDir(BDirectory* dir);
	// Reads the file into the store: 0, or -1 with the store unchanged.
	status_t Get();
	// Writes the store into the file: 0 or -1. The file is replaced whole, so a
	// failed write keeps the old settings; a file that could not be read as a
	// store is kept aside as "<name>.broken" (or ".broken.1", ...; the newest
	// few are kept).
	status_t Put();

	// Each Put replaces every value under the key with one value; each Get
	// takes the first value of its type, else the default.
	status_t Put(const char* key, BRect value);
	BRect Get(const char* key, BRect defaultValue);
	status_t Put(const char* key, int32 value);
	int32 Get(const char* key, int32 defaultValue);
	status_t Put(const char* key, bool value);
	bool Get(const char* key, bool defaultValue);

	// A key of the settings table: its first value when that is of the key's
	// type and one the key takes, else the table's default. An empty text
	// counts as none.
	bool Bool(const char* key) const;
	int32 Int32(const char* key) const;
	BRect Rect(const char* key) const;
	BString String(const char* key) const;

private:
	bool HoldsBrokenFile(BDirectory* dir) const;

	char* mFolder = nullptr;
	char* mName = nullptr;
};

// The main settings store, file PREFS_MAIN in PREFS_FOLDER: made and owned by
// the application object, null before and after it.
extern CPrefs* GPrefsMain;
