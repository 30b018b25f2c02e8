#include "settings/CPrefs.h"

#include <cstring>

#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BFile.h"
#include "platform/storage/BPath.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/ReplaceFile.h"

CPrefs* GPrefsMain = nullptr;

namespace {

constexpr uint32 PREFS_WHAT = 'pref';
constexpr const char* BROKEN_SUFFIX = ".broken";

char* CopyOf(const char* text)
{
	char* copy = new char[strlen(text) + 1];
	strcpy(copy, text);
	return copy;
}

// Whether the entry holds a file that reads back as a store.
bool ReadsAsStore(const BEntry& entry)
{
	BFile file(&entry, B_READ_ONLY);
	BMessage probe;
	return file.InitCheck() == B_OK && probe.Unflatten(&file) == B_OK;
}

}  // namespace

CPrefs::CPrefs(const char* name, const char* folder) : BMessage(PREFS_WHAT)
{
	SetName(name, folder);
}

CPrefs::~CPrefs()
{
	delete[] mFolder;
	delete[] mName;
}

void CPrefs::SetName(const char* name, const char* folder)
{
	delete[] mName;
	mName = CopyOf(name);
	delete[] mFolder;
	mFolder = folder != nullptr ? CopyOf(folder) : nullptr;
}

status_t CPrefs::SettingsDir(BDirectory* dir)
{
	dir->Unset();
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, true) != B_OK)
		return -1;
	BDirectory settings;
	if (settings.SetTo(path.Path()) != B_OK)
		return -1;
	if (mFolder == nullptr)
		return dir->SetTo(path.Path()) == B_OK ? 0 : -1;
	if (!settings.Contains(mFolder, B_DIRECTORY_NODE))
		settings.CreateDirectory(mFolder, nullptr);
	return dir->SetTo(&settings, mFolder);
}

status_t CPrefs::Get()
{
	BDirectory dir;
	if (SettingsDir(&dir) != 0)
		return -1;
	BFile file(&dir, mName, B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return -1;
	return Unflatten(&file) == B_OK ? 0 : -1;
}

// A file that is there but does not read as a store is kept aside: it may
// still hold what the user wants back.
bool CPrefs::HoldsBrokenFile(BDirectory* dir) const
{
	BEntry old(dir, mName);
	return old.InitCheck() == B_OK && old.Exists() && !old.IsDirectory() && !ReadsAsStore(old);
}

status_t CPrefs::Put()
{
	BDirectory dir;
	if (SettingsDir(&dir) != 0)
		return -1;
	ReplaceFile file;
	if (file.Open(&dir, mName) != B_OK || Flatten(&file) != B_OK)
		return -1;
	if (HoldsBrokenFile(&dir))
		file.KeepOldAside(BROKEN_SUFFIX);
	return file.Commit() == B_OK ? 0 : -1;
}

status_t CPrefs::Put(const char* key, BRect value)
{
	RemoveName(key);
	return AddRect(key, value);
}

BRect CPrefs::Get(const char* key, BRect defaultValue)
{
	BRect value = defaultValue;
	if (HasRect(key, 0))
		FindRect(key, &value);
	return value;
}

status_t CPrefs::Put(const char* key, int32 value)
{
	RemoveName(key);
	return AddInt32(key, value);
}

int32 CPrefs::Get(const char* key, int32 defaultValue)
{
	int32 value = defaultValue;
	if (HasInt32(key, 0))
		FindInt32(key, &value);
	return value;
}

status_t CPrefs::Put(const char* key, bool value)
{
	RemoveName(key);
	return AddBool(key, value);
}

bool CPrefs::Get(const char* key, bool defaultValue)
{
	bool value = defaultValue;
	if (HasBool(key, 0))
		FindBool(key, &value);
	return value;
}

bool CPrefs::Bool(const char* key) const
{
	const CSetting* setting = CSetting::Find(key);
	bool value = setting != nullptr && setting->mBool;
	if (HasBool(key, 0))
		FindBool(key, &value);
	return value;
}

int32 CPrefs::Int32(const char* key) const
{
	const CSetting* setting = CSetting::Find(key);
	int32 value = 0;
	if (setting == nullptr)
		return GetInt32(key, 0);
	if (FindInt32(key, &value) == B_OK && setting->Allows(value))
		return value;
	return setting->Int32Default();
}

BRect CPrefs::Rect(const char* key) const
{
	const CSetting* setting = CSetting::Find(key);
	BRect value = setting != nullptr ? setting->mRect : BRect();
	if (HasRect(key, 0))
		FindRect(key, &value);
	return value;
}

BString CPrefs::String(const char* key) const
{
	const CSetting* setting = CSetting::Find(key);
	const char* value = nullptr;
	if (FindString(key, &value) == B_OK && value[0] != '\0'
		&& (setting == nullptr || setting->Allows(value)))
		return BString(value);
	return BString(setting != nullptr ? setting->mString : "");
}
