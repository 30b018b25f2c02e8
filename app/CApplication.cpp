#include "app/CApplication.h"

#include <cstdlib>

#include "app/CWin.h"
#include "common/BuildConfig.h"
#include "common/Constants.h"
#include "platform/app/BRoster.h"
#include "platform/interface/BAlert.h"
#include "platform/storage/BEntry.h"
#include "settings/CPrefs.h"

CApplication* GApp = nullptr;

namespace {

const char* const SIGNATURE = "application/x-vnd.korvath.typewarden";

}

CApplication::CApplication()
	: BApplication(SIGNATURE)
{
	set_desktop_id(PROGRAM_APP_ID);
	GPrefsMain = new CPrefs(PREFS_MAIN, PREFS_FOLDER);
	GAppFiles = this;
}

CApplication::~CApplication()
{
	if (GAppFiles == this)
		GAppFiles = nullptr;
	delete GPrefsMain;
	GPrefsMain = nullptr;
}

bool CApplication::QuitRequested()
{
	// "Quit" from the menu comes straight here: let the window run its close
	// sequence first, so that path loses nothing either. A window that ran
	// it already is closing by itself.
	for (int32 i = CountWindows() - 1; i >= 0; i--) {
		CWin* win = dynamic_cast<CWin*>(WindowAt(i));
		if (win == nullptr || !win->Lock())
			continue;
		if (win->SaveAndStop())
			win->Quit();
		win->Unlock();
	}
	GPrefsMain->Put();
	return true;
}

void CApplication::ReadyToRun()
{
	app_info info;
	BEntry entry;
	if (GetAppInfo(&info) != B_OK || entry.SetTo(&info.ref, false) != B_OK
		|| entry.GetParent(&mAppDir) != B_OK)
		exit(1);
	GPrefsMain->Get();
	new CWin();
}

void CApplication::AboutRequested()
{
	BAlert* alert = new BAlert("", AboutText().String(), " Beware of the MIME Warden! ",
		nullptr, nullptr, B_WIDTH_FROM_LABEL, B_INFO_ALERT);
	alert->Go(nullptr);
}

char* CApplication::ResourceString(type_code type, int32 id, size_t* length)
{
	return ExecutableResource(type, id, length);
}

status_t CApplication::AppDir(BEntry* entry, const char* path)
{
	// Before ReadyToRun there is no folder: a relative path must not fall
	// back on the working directory.
	if (mAppDir.InitCheck() != B_OK)
		return B_NO_INIT;
	return entry->SetTo(&mAppDir, path, false);
}

BString CApplication::AboutText()
{
	BString text("Typewarden  v");
	text << PROGRAM_VERSION << "\n\nWritten by Korvath\nMail: " << ContactAddress()
		<< "\nChat: korvath\n\n"
		"Finds files whose MIME types are missing, malformed or not registered at IANA.";
	return text;
}

BString CApplication::ContactAddress()
{
	if (GPrefsMain == nullptr)
		return BString(CSetting::Of(PREFS_APP_CONTACT).mString);
	return GPrefsMain->String(PREFS_APP_CONTACT);
}
