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

// The field that marks a work's own end notice, with the number of its run.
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
	mWin(nullptr), mSem(create_sem(1, BString("Running: ").Append(name).String())),
	mTarget(target)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

CTabBase::~CTabBase()
{
	delete_sem(mSem);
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

void CTabBase::Pulse()
{
	ShowState(nullptr);
}

status_t CTabBase::ThreadStart(const char* name)
{
	mRun++;
	if (!StartWork(name)) {
		// Nothing runs: the page stays idle and says why.
		ShowState(NO_THREAD_TEXT);
		return B_ERROR;
	}
	mRunning = true;
	mTab->SetPulse(true);
	return B_OK;
}

bool CTabBase::StartWork(const char*)
{
	return false;
}

int32 CTabBase::StopWork()
{
	return 0;
}

int32 CTabBase::ThreadStop()
{
	const int32 result = StopWork();
	mRunning = false;
	mJoinedAt = system_time();
	mTab->SetPulse(false);
	ShowState(nullptr);
	return result;
}

std::function<void()> CTabBase::EndNotice(uint32 code)
{
	BLooper* target = mTarget;
	const int32 run = mRun;
	return [target, run, code] {
		if (target == nullptr)
			return;
		BMessage notice(code);
		notice.AddInt32(END_OF_RUN, run);
		target->PostMessage(&notice);
	};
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
	// A work's end notice that arrives after its run was stopped by a
	// click is no request to start again...
	int32 run;
	if (current->FindInt32(END_OF_RUN, &run) == B_OK)
		return !ThreadRuns() || run != mRun;
	// ...and neither is a click made while the run was still going, handled
	// after the work's own notice ended it.
	int64 when;
	return !ThreadRuns() && current->FindInt64("when", &when) == B_OK && when < mJoinedAt;
}

void CTabBase::ThreadRelease()
{
	release_sem(mSem);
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
