#include "platform/app/BRoster.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <cstring>
#include <map>
#include <string>

#include "platform/app/BApplication.h"
#include "platform/app/BMessage.h"
#include "platform/app/GuiQueue.h"
#include "platform/app/LooperPrivate.h"
#include "platform/app/RosterPrivate.h"
#include "platform/interface/QtConvert.h"
#include "platform/interface/TypeEditorWindow.h"
#include "platform/support/BList.h"

static BRoster sRoster;
const BRoster* be_roster = &sRoster;

namespace {

constexpr const char* TRACKER = "application/x-vnd.Be-TRAK";
constexpr const char* TYPE_EDITOR = "application/x-vnd.Be-MIMA";

bool Same(const char* a, const char* b)
{
	// The null test comes first because strcasecmp must not be given null. A null signature
	// therefore matches nothing.
	return a != nullptr && b != nullptr && strcasecmp(a, b) == 0;
}

bool IsOwn(const char* signature)
{
	return be_app != nullptr && Same(signature, be_app->Signature());
}

bool IsMail(const char* type)
{
	return Same(type, "text/x-email") || Same(type, "message/rfc822");
}

// Lower-case signature to looper token. Holding a token and not a pointer means that an entry
// whose looper is gone resolves to null in StandIn.
std::map<std::string, int32> GStandIns;

// Opens a URL with the desktop's handler for it; false when none answers.
bool Open(const QUrl& url)
{
	return QDesktopServices::openUrl(url);
}

status_t OpenFolders(const BMessage& message)
{
	entry_ref ref;
	// Stays B_BAD_VALUE when the message holds no "refs" at all.
	status_t result = B_BAD_VALUE;
	for (int32 i = 0; message.FindRef("refs", i, &ref) == B_OK; i++) {
		struct stat info;
		// The first missing or unopenable entry ends the loop. Entries before it have already been
		// opened and stay so.
		if (stat(ref.Path(), &info) != 0)
			return B_ENTRY_NOT_FOUND;
		result = Open(qt_convert::file_url(ref.Path())) ? B_OK : B_ERROR;
		if (result != B_OK)
			return result;
	}
	return result;
}

status_t Mail(const BMessage* message)
{
	const char* arg;
	// The first "mailto:" argument decides the result and later ones are not looked at. A null
	// message or one without such an argument falls through to B_LAUNCH_FAILED.
	for (int32 i = 0; message != nullptr && message->FindString("argv", i, &arg) == B_OK; i++)
		if (strncasecmp(arg, "mailto:", 7) == 0)
			return Open(QUrl(QString::fromUtf8(arg))) ? B_OK : B_LAUNCH_FAILED;
	return B_LAUNCH_FAILED;
}

BLooper* StandIn(const char* signature)
{
	auto found = GStandIns.find(BString(signature).ToLower().String());
	return found != GStandIns.end() ? looper_registry::find(found->second) : nullptr;
}

}

namespace roster_private {

bool is_running(const char* signature)
{
	// The file manager has no looper here, so it is reported as running without any lookup.
	if (Same(signature, TRACKER) || IsOwn(signature))
		return true;
	return StandIn(signature) != nullptr;
}

status_t send(const char* signature, const BMessage& message)
{
	if (Same(signature, TRACKER)) {
		if (message.what != B_REFS_RECEIVED)
			return B_BAD_VALUE;
		// Off the GUI thread the work is posted with its own copy, since the caller's message may
		// be gone by the time the task runs. B_OK then means queued: a missing folder is no longer
		// reported to the caller.
		if (!gui_queue::in_gui_thread()) {
			BMessage copy(message);
			gui_queue::post([copy] { OpenFolders(copy); });
			return B_OK;
		}
		return OpenFolders(message);
	}
	if (BLooper* looper = StandIn(signature))
		return looper->PostMessage(const_cast<BMessage*>(&message));
	return B_BAD_VALUE;
}

void set_stand_in(const char* signature, BLooper* looper)
{
	// The key must be lowered just as StandIn lowers it, or a signature registered with capitals
	// would not be found again.
	std::string key = BString(signature).ToLower().String();
	if (looper == nullptr)
		GStandIns.erase(key);
	else
		GStandIns[key] = BLooperState::TokenOf(looper);
}

}

BRoster::BRoster() {}
BRoster::~BRoster() {}

status_t BRoster::Launch(const char* mimeType, BMessage* initialMessage, team_id* appTeam) const
{
	// Set before any return, so failures and launches that leave this process report -1. The
	// branch for this application replaces it with the process id.
	if (appTeam != nullptr)
		*appTeam = -1;
	if (mimeType == nullptr)
		return B_BAD_VALUE;
	if (IsOwn(mimeType)) {
		if (initialMessage != nullptr)
			be_app->PostMessage(initialMessage);
		if (appTeam != nullptr)
			*appTeam = getpid();
		return B_OK;
	}
	// The file manager without a message opens the home folder, or "/" when HOME is not set.
	if (Same(mimeType, TRACKER))
		return initialMessage != nullptr ? roster_private::send(TRACKER, *initialMessage)
			: (Open(QUrl::fromLocalFile(QString::fromUtf8(getenv("HOME") != nullptr ? getenv("HOME") : "/")))
				? B_OK : B_LAUNCH_FAILED);
	if (Same(mimeType, TYPE_EDITOR)) {
		// An open window is reused, so a second launch posts to it instead of opening another.
		if (BLooper* running = StandIn(TYPE_EDITOR)) {
			// Without a file the window turns to looking types up.
			BMessage lookUp(B_REFS_RECEIVED);
			running->PostMessage(initialMessage != nullptr ? initialMessage : &lookUp);
			return B_OK;
		}
		TypeEditorWindow::Open(initialMessage);
		return B_OK;
	}
	if (IsMail(mimeType))
		return Mail(initialMessage);
	return B_LAUNCH_FAILED;
}

status_t BRoster::Launch(const char* mimeType, BList* messageList, team_id* appTeam) const
{
	// A null or empty list still launches once, without a message.
	if (messageList == nullptr || messageList->IsEmpty())
		return Launch(mimeType, static_cast<BMessage*>(nullptr), appTeam);
	status_t result = B_OK;
	// Launches once per message and stops at the first failure. appTeam ends up with the value
	// from the last launch tried.
	for (int32 i = 0; i < messageList->CountItems() && result == B_OK; i++)
		result = Launch(mimeType, static_cast<BMessage*>(messageList->ItemAt(i)), appTeam);
	return result;
}

status_t BRoster::Launch(const char* mimeType, int argc, const char* const* args,
	team_id* appTeam) const
{
	// The arguments travel as "argv" strings, which is the field Mail searches, so launching a
	// mail type with {"mailto:..."} reaches the composer.
	BMessage message(B_ARGV_RECEIVED);
	for (int i = 0; i < argc; i++)
		message.AddString("argv", args[i]);
	message.AddInt32("argc", argc);
	return Launch(mimeType, &message, appTeam);
}

status_t BRoster::Launch(const entry_ref* ref, const BMessage*, team_id* appTeam) const
{
	if (appTeam != nullptr)
		*appTeam = -1;
	if (ref == nullptr || *ref->Path() == '\0')
		return B_BAD_VALUE;
	struct stat info;
	if (stat(ref->Path(), &info) != 0)
		return B_ENTRY_NOT_FOUND;
	return Open(qt_convert::file_url(ref->Path())) ? B_OK : B_LAUNCH_FAILED;
}

bool BRoster::IsRunning(const char* signature) const
{
	return roster_private::is_running(signature);
}

team_id BRoster::TeamFor(const char* signature) const
{
	return IsOwn(signature) ? getpid() : -1;
}

status_t BRoster::FindApp(const char* mimeType, entry_ref* app) const
{
	if (!IsOwn(mimeType) || app == nullptr)
		return B_LAUNCH_FAILED;
	app_info info;
	status_t result = be_app->GetAppInfo(&info);
	if (result == B_OK)
		*app = info.ref;
	return result;
}

status_t BRoster::GetAppInfo(const char* signature, app_info* info) const
{
	if (!IsOwn(signature))
		return B_ERROR;
	return be_app->GetAppInfo(info);
}

status_t BRoster::GetRunningAppInfo(team_id team, app_info* info) const
{
	// No process but this one can be described, so any other team id is refused.
	if (be_app == nullptr || team != getpid())
		return B_BAD_VALUE;
	return be_app->GetAppInfo(info);
}
