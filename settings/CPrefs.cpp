#include "settings/CPrefs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/CSafeText.h"
#include "common/Constants.h"

#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BFile.h"
#include "platform/storage/BPath.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/ReplaceFile.h"
#include "settings/CStoreLock.h"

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
	// Reads into a message of its own, so the live store is not overwritten by the test.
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
	// Both members start null, so the constructor's call frees nothing.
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
	// The result of the creation is not looked at: if the folder is still missing, the SetTo below
	// returns the error.
	if (!settings.Contains(mFolder, B_DIRECTORY_NODE))
		settings.CreateDirectory(mFolder, nullptr);
	return dir->SetTo(&settings, mFolder);
}

status_t CPrefs::Get()
{
	BDirectory dir;
	BMessage read;
	if (SettingsDir(&dir) != 0 || !ReadFile(&dir, &read)) {
		// Nothing read: every value the store holds is its own, to be written.
		mRead.MakeEmpty();
		return -1;
	}
	TakeAsRead(read);
	return 0;
}

bool CPrefs::ReadFile(BDirectory* dir, BMessage* message) const
{
	BFile file(dir, mName, B_READ_ONLY);
	return file.InitCheck() == B_OK && message->Unflatten(&file) == B_OK;
}

void CPrefs::TakeAsRead(const BMessage& message)
{
	mRead = message;
	BMessage::operator=(message);
	what = PREFS_WHAT;
}

// A file that is there but does not read as a store is kept aside: it may
// still hold what the user wants back.
bool CPrefs::HoldsBrokenFile(BDirectory* dir) const
{
	// A missing file or a folder of that name does not count as broken.
	BEntry old(dir, mName);
	return old.InitCheck() == B_OK && old.Exists() && !old.IsDirectory() && !ReadsAsStore(old);
}

status_t CPrefs::Put()
{
	// A file that is gone or unreadable keeps nothing: the store is written
	// whole.
	return Change([this](BMessage* onDisk, bool read) {
		if (read)
			MergeChangesInto(onDisk);
		else
			*onDisk = *this;
	});
}

status_t CPrefs::Change(const TChange& change)
{
	BDirectory dir;
	if (SettingsDir(&dir) != 0)
		return -1;
	CStoreLock lock(dir.Path(), mName);
	BMessage onDisk(PREFS_WHAT);
	const bool read = ReadFile(&dir, &onDisk);
	onDisk.what = PREFS_WHAT;
	change(&onDisk, read);
	ReplaceFile file;
	file.SetPrivate(CSetting::StoreHoldsSecret(mName));
	if (file.Open(&dir, mName) != B_OK || onDisk.Flatten(&file) != B_OK)
		return -1;
	if (HoldsBrokenFile(&dir))
		file.KeepOldAside(BROKEN_SUFFIX);
	if (file.Commit() != B_OK)
		return -1;
	if (!file.KeptAside().empty())
		SayKeptAside(dir.Path(), file.KeptAside());
	TakeAsRead(onDisk);
	return 0;
}

// Once, as it happens: the user learns that the settings began anew, and
// where the old file is.
void CPrefs::SayKeptAside(const char* folder, const std::string& aside) const
{
	const std::string where = std::string(folder) + "/";
	std::fprintf(stderr, "%s: \"%s\" could not be read; kept it as \"%s\" and started from "
		"the defaults\n", PROGRAM_NAME,
		CSafeText::Shown((where + mName).c_str(), CSafeText::FOR_TERMINAL).c_str(),
		CSafeText::Shown((where + aside).c_str(), CSafeText::FOR_TERMINAL).c_str());
}

status_t CPrefs::Refresh(std::vector<std::string>* changed)
{
	BDirectory dir;
	BMessage onDisk(PREFS_WHAT);
	if (SettingsDir(&dir) != 0 || !ReadFile(&dir, &onDisk))
		return -1;
	*changed = Differing(mRead, onDisk);
	BMessage merged(onDisk);
	MergeChangesInto(&merged);
	TakeAsRead(merged);
	// What this store changed and has not written stays its change.
	mRead = onDisk;
	return 0;
}

void CPrefs::MergeChangesInto(BMessage* message) const
{
	for (const std::string& name : Differing(mRead, *this))
		CopyField(*this, message, name.c_str());
}

std::vector<std::string> CPrefs::Differing(const BMessage& one, const BMessage& other)
{
	std::vector<std::string> names;
	auto differs = [&](const char* name) {
		type_code oneType = 0, otherType = 0;
		int32 oneCount = 0, otherCount = 0;
		const bool inOne = one.GetInfo(name, &oneType, &oneCount) == B_OK;
		const bool inOther = other.GetInfo(name, &otherType, &otherCount) == B_OK;
		if (inOne != inOther || oneType != otherType || oneCount != otherCount)
			return true;
		for (int32 i = 0; i < oneCount; i++) {
			const void* oneData = nullptr;
			const void* otherData = nullptr;
			ssize_t oneSize = 0, otherSize = 0;
			one.FindData(name, oneType, i, &oneData, &oneSize);
			other.FindData(name, otherType, i, &otherData, &otherSize);
			if (oneSize != otherSize || memcmp(oneData, otherData, size_t(oneSize)) != 0)
				return true;
		}
		return false;
	};
	for (const BMessage* message : {&one, &other}) {
		const char* name = nullptr;
		type_code type = 0;
		for (int32 i = 0; message->GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++) {
			if (std::find(names.begin(), names.end(), name) == names.end() && differs(name))
				names.push_back(name);
		}
	}
	return names;
}

void CPrefs::CopyField(const BMessage& from, BMessage* to, const char* name)
{
	to->RemoveName(name);
	type_code type = 0;
	int32 count = 0;
	if (from.GetInfo(name, &type, &count) != B_OK)
		return;
	for (int32 i = 0; i < count; i++) {
		const void* data = nullptr;
		ssize_t size = 0;
		if (from.FindData(name, type, i, &data, &size) == B_OK)
			to->AddData(name, type, data, size, false);
	}
}

status_t CPrefs::Put(const char* key, BRect value)
{
	// Adding appends, so without this the old value would stay first and Get would go on returning
	// it.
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
	// A value of another type under the key does not count, and the default stays.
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

const CPrefs& CPrefs::Main()
{
	static const CPrefs sDefaults(PREFS_MAIN, PREFS_FOLDER);
	return GPrefsMain != nullptr ? *GPrefsMain : sDefaults;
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
