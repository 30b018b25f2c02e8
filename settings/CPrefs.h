#pragma once
// The settings store: named, typed values kept as one flattened message in a
// file of the user's settings folder.
#include <functional>
#include <string>
#include <vector>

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
	// Writes what changed in the store since it last read or wrote its file
	// (keys set, changed or removed) into the file as the file is now, under
	// the store's lock, and takes the result as its content: 0 or -1. So a
	// change another process made meanwhile stays, unless this store changed
	// the same key. The file is replaced whole, so a failed write keeps the
	// old settings; a file that could not be read as a store is kept aside as
	// "<name>.broken" (or ".broken.1", ...; the newest few are kept), which
	// stderr is told once. A store
	// that holds a secret, and its copies kept aside, are the user's alone.
	status_t Put();
	// Under the store's lock: the file as it is now (empty, with read false,
	// when it is missing or unreadable) goes to change, which alters it; it
	// is then written and becomes the store's content: 0 or -1.
	typedef std::function<void(BMessage* onDisk, bool read)> TChange;
	status_t Change(const TChange& change);
	// Reads the file again, keeping what changed in the store since it last
	// read or wrote: the keys whose values the file changed go into changed.
	// 0, or -1 with the store unchanged.
	status_t Refresh(std::vector<std::string>* changed);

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

	// The main store, or where there is none (a test, a tool) an empty store,
	// whose reads give the table's defaults. Whoever runs a scan reads its
	// settings here and hands them to the run.
	static const CPrefs& Main();

private:
	bool HoldsBrokenFile(BDirectory* dir) const;
	// Says on stderr that the file could not be read and went aside.
	void SayKeptAside(const char* folder, const std::string& aside) const;
	// The file into message: false when it is missing or unreadable.
	bool ReadFile(BDirectory* dir, BMessage* message) const;
	// The keys whose values differ between the two.
	static std::vector<std::string> Differing(const BMessage& one, const BMessage& other);
	// The key's values in from replace those in to (none: the key goes).
	static void CopyField(const BMessage& from, BMessage* to, const char* name);
	// This store's own changes since its last read or write, into message.
	void MergeChangesInto(BMessage* message) const;
	// Takes the message as the file's content and as the store's.
	void TakeAsRead(const BMessage& message);

	// The file as this store last read or wrote it.
	BMessage mRead;

	char* mFolder = nullptr;
	char* mName = nullptr;
};

// The main settings store, file PREFS_MAIN in PREFS_FOLDER: made and owned by
// the application object, null before and after it.
extern CPrefs* GPrefsMain;
