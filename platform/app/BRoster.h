#pragma once
// The applications of the desktop, reached by signature, by type or by file.
// Launches never go through a shell. What each signature means here:
//   "application/x-vnd.Be-TRAK" (the file manager): B_REFS_RECEIVED opens
//     each "refs" folder in the desktop's file manager;
//   "application/x-vnd.Be-MIMA" (the file-type editor): the platform's own
//     file-type window, with the "refs" file or without one;
//   "text/x-email", "message/rfc822": the "argv" values starting "mailto:"
//     open the desktop's mail composer; fails when none answers;
//   an entry_ref: the file opens in the desktop's preferred application.
#include "platform/app/AppDefs.h"
#include "platform/storage/entry_ref.h"
#include "platform/support/SupportDefs.h"

class BList;
class BMessage;

struct app_info {
	thread_id thread = -1;
	team_id team = -1;
	port_id port = -1;
	uint32 flags = 0;
	entry_ref ref;
	char signature[256] = {};
};

class BRoster {
public:
	BRoster();
	~BRoster();

	status_t Launch(const char* mimeType, BMessage* initialMessage = nullptr,
		team_id* appTeam = nullptr) const;
	status_t Launch(const char* mimeType, BList* messageList, team_id* appTeam = nullptr) const;
	status_t Launch(const char* mimeType, int argc, const char* const* args,
		team_id* appTeam = nullptr) const;
	status_t Launch(const entry_ref* ref, const BMessage* initialMessage = nullptr,
		team_id* appTeam = nullptr) const;

	// The file manager and the mail composer count as running whenever the
	// desktop offers them; the file-type window while it is open; this
	// application while it runs.
	bool IsRunning(const char* signature) const;
	team_id TeamFor(const char* signature) const;
	// The executable that handles the type or signature, where one is known.
	status_t FindApp(const char* mimeType, entry_ref* app) const;
	status_t GetAppInfo(const char* signature, app_info* info) const;
	status_t GetRunningAppInfo(team_id team, app_info* info) const;
};

extern const BRoster* be_roster;
