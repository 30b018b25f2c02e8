#include "ftp/CFtp.h"

CFtp::CFtp() {}
CFtp::~CFtp() {}
void CFtp::SetState(unsigned long bits) { mState |= bits; }
void CFtp::ClearState(unsigned long bits) { mState &= ~bits; }
bool CFtp::TestState(unsigned long bits) const { return (mState & bits) != 0; }
void CFtp::SetPassive(bool passive) { passive ? SetState(FTP_PASSIVE) : ClearState(FTP_PASSIVE); }
void CFtp::SetGo(std::function<bool()> go) { mGo = std::move(go); }
void CFtp::SetTimeLimit(bigtime_t limit) { mTimeLimit = limit; }
int CFtp::Connect(const char*, const char*, const char*, bool) { return -1; }
int CFtp::Disconnect() { return -1; }
int CFtp::Cd(const char*) { return -1; }
int CFtp::Pwd(BString&) { return -1; }
int CFtp::SendRequest(const char*, const char*) { return -1; }
int CFtp::GetReplyLine(BString&) { return -1; }
int CFtp::GetReply(CReply&) { return -1; }
int CFtp::OpenDataConnection() { return -1; }
int CFtp::AcceptDataConnection() { return -1; }
int CFtp::Ls(BString&) { return -1; }
bool CFtp::GetFile(const BString&, const BString&, ftp_mode) { return false; }
bool CFtp::Connected() const { return false; }
BNetEndpoint* CFtp::NewEndpoint() const { return nullptr; }
void CFtp::DropControl() {}
void CFtp::DropData() {}
