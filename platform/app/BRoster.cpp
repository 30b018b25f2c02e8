#include "platform/app/BRoster.h"

static BRoster sRoster;
const BRoster* be_roster = &sRoster;

BRoster::BRoster() {}
BRoster::~BRoster() {}
status_t BRoster::Launch(const char*, BMessage*, team_id*) const { return B_LAUNCH_FAILED; }
status_t BRoster::Launch(const char*, BList*, team_id*) const { return B_LAUNCH_FAILED; }
status_t BRoster::Launch(const char*, int, const char* const*, team_id*) const { return B_LAUNCH_FAILED; }
status_t BRoster::Launch(const entry_ref*, const BMessage*, team_id*) const { return B_LAUNCH_FAILED; }
bool BRoster::IsRunning(const char*) const { return false; }
team_id BRoster::TeamFor(const char*) const { return -1; }
status_t BRoster::FindApp(const char*, entry_ref*) const { return B_ERROR; }
status_t BRoster::GetAppInfo(const char*, app_info*) const { return B_ERROR; }
status_t BRoster::GetRunningAppInfo(team_id, app_info*) const { return B_ERROR; }
