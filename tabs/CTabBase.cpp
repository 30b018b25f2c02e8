#include "tabs/CTabBase.h"

#include <cmath>

#include "common/Constants.h"
#include "platform/app/BClipboard.h"
#include "platform/app/BMessage.h"
#include "platform/interface/BTextView.h"
#include "platform/support/BString.h"
#include "platform/support/TypeConstants.h"
#include "tabs/CPageWindow.h"
#include "tabs/CTab.h"

namespace {

// How long one attempt at the window's lock waits before the go flag is
// looked at again.
constexpr bigtime_t LOCK_STEP = 10000;
// How long the finished worker sleeps between looks at the go flag, unless a
// stop wakes it first.
constexpr bigtime_t JOIN_STEP = 25000;
// The field that marks a worker's own end notice, with the number of its run.
constexpr const char* END_OF_RUN = "tw:end of run";
constexpr const char* NO_THREAD_TEXT = " Can't start: the system has no thread to spare.";

}

CTabBase::CTabBase(BRect frame, CPageWindow* win, const char* name)
	: CTabBase(frame, static_cast<BLooper*>(win), name)
{
	mWin = win;
}

CTabBase::CTabBase(BRect frame, BLooper* target, const char* name)
	: BView(frame, name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_PULSE_NEEDED), mTab(new CTab),
	mWin(nullptr), mThread(-1), mSem(create_sem(1, BString("Running: ").Append(name).String())),
	mGo(true), mTarget(target), mStopped(create_sem(0, "Stopped"))
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

CTabBase::~CTabBase()
{
	delete_sem(mSem);
	delete_sem(mStopped);
	// The strip owns the tab once the page was added; a tab that is deleting
	// its page is left alone, and a tab that no strip took goes with the page.
	if (mTab->IsClosing())
		return;
	if (mTab->View() == this)
		mTab->ReleaseView();
	if (mTab->TabView() == nullptr)
		delete mTab;
}

void CTabBase::ShowState(const char*)
{
}

void CTabBase::CollapseExpand(bool)
{
}

void CTabBase::GetMinimumSize(float* width, float* height) const
{
	*width = 0;
	*height = 0;
}

float CTabBase::WidthBetween(const BView* left, const BView* right, float gap) const
{
	return left->Frame().right + gap + (Bounds().right - right->Frame().left);
}

float CTabBase::HeightAbove(float below, int32 rows) const
{
	font_height metrics;
	GetFontHeight(&metrics);
	const float row = std::ceil(metrics.ascent + metrics.descent + metrics.leading);
	// The list's frame (2 on each side) and its horizontal scroll bar (14).
	return rows * row + 4 + 14 + BORDER + (Bounds().bottom - below);
}

void CTabBase::SetLabel(const char* label)
{
	mTab->SetLabel(label);
}

int32 CTabBase::Thread()
{
	return 0;
}

void CTabBase::Pulse()
{
	ShowState(nullptr);
}

status_t CTabBase::ThreadStart(const char* name)
{
	mGo.store(true);
	mRun.fetch_add(1);
	thread_id thread = SpawnThread(name);
	if (thread < 0) {
		// Nothing runs: the page stays idle and says why.
		mThread = -1;
		ShowState(NO_THREAD_TEXT);
		return thread;
	}
	mThread = thread;
	if (resume_thread(thread) != B_OK) {
		ThreadStop();
		ShowState(NO_THREAD_TEXT);
		return B_ERROR;
	}
	mTab->SetPulse(true);
	return B_OK;
}

thread_id CTabBase::SpawnThread(const char* name)
{
	return spawn_thread(ThreadEntry, name, B_NORMAL_PRIORITY, this);
}

int32 CTabBase::ThreadStop()
{
	mGo.store(false);
	release_sem(mStopped);
	status_t exitValue = 0;
	if (mThread >= 0 && wait_for_thread(mThread, &exitValue) != B_OK)
		exitValue = 0;
	mThread = -1;
	mJoinedAt = system_time();
	mTab->SetPulse(false);
	ShowState(nullptr);
	return exitValue;
}

int32 CTabBase::ThreadWait(uint32 code)
{
	if (!mGo.load() || mTarget == nullptr)
		return 0;
	BMessage notice(code);
	notice.AddInt32(END_OF_RUN, mRun.load());
	mTarget->PostMessage(&notice);
	while (mGo.load())
		acquire_sem_etc(mStopped, 1, B_RELATIVE_TIMEOUT, JOIN_STEP);
	return 0;
}

bool CTabBase::ThreadAquire()
{
	if (acquire_sem(mSem) != B_OK)
		return false;
	if (IsStaleToggle()) {
		release_sem(mSem);
		return false;
	}
	return true;
}

bool CTabBase::IsStaleToggle() const
{
	BMessage* current = mTarget != nullptr ? mTarget->CurrentMessage() : nullptr;
	if (current == nullptr)
		return false;
	// A worker's end notice that arrives after its run was stopped by a
	// click is no request to start again...
	int32 run;
	if (current->FindInt32(END_OF_RUN, &run) == B_OK)
		return !ThreadRuns() || run != mRun.load();
	// ...and neither is a click made while the run was still going, handled
	// after the worker's own notice ended it.
	int64 when;
	return !ThreadRuns() && current->FindInt64("when", &when) == B_OK && when < mJoinedAt;
}

void CTabBase::ThreadRelease()
{
	release_sem(mSem);
}

int32 CTabBase::ThreadEntry(void* page)
{
	return static_cast<CTabBase*>(page)->Thread();
}

bool CTabBase::ThreadLock()
{
	while (mGo.load() && mTarget != nullptr) {
		if (mTarget->LockWithTimeout(LOCK_STEP) != B_OK)
			continue;
		if (mGo.load())
			return true;
		mTarget->Unlock();
	}
	return false;
}

void CTabBase::ThreadUnlock()
{
	mTarget->Unlock();
}

void CTabBase::ToClipboard(BTextView* text)
{
	if (be_clipboard == nullptr || !be_clipboard->Lock())
		return;
	be_clipboard->Clear();
	BMessage* data = be_clipboard->Data();
	if (data != nullptr)
		data->AddData("text/plain", B_MIME_TYPE, text->Text(), text->TextLength());
	be_clipboard->Commit();
	be_clipboard->Unlock();
}

void CTabBase::ToClipboard(const char* text, int32 length)
{
	const BRect frame(0, 0, 10, 10);
	BTextView scratch(frame, "", frame, B_FOLLOW_NONE, 0);
	scratch.SetText(text, length);
	ToClipboard(&scratch);
}
