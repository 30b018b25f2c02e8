#include "tabs/CTabBase.h"

#include "app/CTab.h"

CTabBase::CTabBase(BRect frame, CWin* win, const char* name)
	: BView(frame, name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_PULSE_NEEDED), mTab(new CTab),
	mWin(win), mThread(-1), mSem(-1), mGo(true)
{
}
CTabBase::~CTabBase() {}
void CTabBase::ShowState(const char*) {}
void CTabBase::CollapseExpand(bool) {}
void CTabBase::SetLabel(const char* label) { mTab->SetLabel(label); }
int32 CTabBase::Thread() { return 0; }
void CTabBase::Pulse() { ShowState(nullptr); }
status_t CTabBase::ThreadStart(const char*) { return B_ERROR; }
int32 CTabBase::ThreadStop() { return 0; }
int32 CTabBase::ThreadWait(uint32) { return 0; }
bool CTabBase::ThreadAquire() { return true; }
void CTabBase::ThreadRelease() {}
int32 CTabBase::ThreadEntry(void* page) { return static_cast<CTabBase*>(page)->Thread(); }
bool CTabBase::ThreadLock() { return false; }
void CTabBase::ThreadUnlock() {}
void CTabBase::ToClipboard(BTextView*) {}
