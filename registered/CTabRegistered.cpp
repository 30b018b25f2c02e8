/*
 * Shows the registered types as an outline and lets one button start or stop their update. The
 * constructor takes only the counts; the rows are made once the page has a window or a caller asks
 * about them. StartStop begins a run and also clears up after it: it makes the CRegistryUpdate
 * that the worker's thread runs, and at the end takes its report, drops it and reloads the list.
 * Every reload rewrites the status line through ShowState, so a message that should stay has to be
 * set after it.
 */
#include "registered/CTabRegistered.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/Constants.h"
#include "common/MessageCodes.h"
#include "platform/app/BMessage.h"
#include "platform/interface/BButton.h"
#include "platform/interface/BOutlineListView.h"
#include "platform/interface/BScrollView.h"
#include "platform/interface/BTextView.h"
#include "platform/support/BString.h"
#include "registered/CRegItem.h"
#include "registered/CRegistryUpdate.h"
#include "registry/CMediaTypeList.h"
#include "tabs/CBusyBar.h"
#include "tabs/CPageWindow.h"

namespace {

const char* const LABEL_UPDATE = "Update via Internet from IANA";
const char* const LABEL_STOP = "Stop updating";

}

// The order counts: the busy bar is placed from the button, the status line from the busy bar, and
// the outline from the button and the status line. ShowList needs mList and mStatus; it finds no
// window here and so makes no rows yet.
CTabRegistered::CTabRegistered(BRect frame, CPageWindow* win)
	: CTabBase(frame, win, "TabRegistered")
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddButtonAndBusyBar();
	AddStatusLine();
	BScrollView* outline = MakeOutline();
	ShowList();
	AddChild(outline);
}

void CTabRegistered::AttachedToWindow()
{
	CTabBase::AttachedToWindow();
	EnsureFilled();
}

void CTabRegistered::AddButtonAndBusyBar()
{
	const BRect bounds = Bounds();
	mButton = new BButton(bounds, "", LABEL_UPDATE, new BMessage(MSG_UPDATE),
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_NAVIGABLE);
	mButton->ResizeToPreferred();
	const BRect button = mButton->Bounds();
	mButton->MoveTo(bounds.right - button.Width(), bounds.bottom - button.Height());
	AddChild(mButton);

	// Four less than the button's height and moved down by 2, the bar sits centred beside the
	// button.
	mBusyBar = new CBusyBar(BRect(0, 0, 9, button.Height() - 4), "",
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	mBusyBar->MoveTo(mButton->Frame().left - (10 + BORDER * 0.5f), mButton->Frame().top + 2);
	AddChild(mBusyBar);
}

void CTabRegistered::AddStatusLine()
{
	font_height metrics;
	GetFontHeight(&metrics);
	const float lineHeight = ceilf(metrics.ascent + metrics.descent + metrics.leading);
	// Two lines, wrapped at words: a failure's reason is read whole.
	const BRect frame(0, 0, mBusyBar->Frame().left - 4 * BORDER, 2 * lineHeight);
	mStatus = new BTextView(frame, "", frame, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW);
	mStatus->MakeEditable(false);
	mStatus->MakeSelectable(false);
	mStatus->SetWordWrap(true);
	// This scroll view has no bars and only draws the border. It becomes the parent of mStatus,
	// which is why the layout code measures mStatus->Parent().
	BScrollView* scroll = new BScrollView("", mStatus, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, 0,
		false, false, B_FANCY_BORDER);
	scroll->MoveTo(0, Bounds().bottom - BORDER - scroll->Bounds().Height());
	AddChild(scroll);
}

BScrollView* CTabRegistered::MakeOutline()
{
	BRect frame = Bounds();
	frame.OffsetTo(0, 0);
	frame.InsetBy(2, 2);
	// Room for the scroll bars, and at the bottom for the button row and
	// the status line, whichever reaches higher.
	frame.right -= 14;
	// Coordinates grow downwards, so the smaller top is the one that reaches higher.
	const float below = std::min(mButton->Frame().top, mStatus->Parent()->Frame().top);
	frame.bottom = below - BORDER - 14 - 2;
	mList = new BOutlineListView(frame, "", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES);
	BScrollView* scroll = new BScrollView("", mList, B_FOLLOW_ALL_SIDES, 0, true, true,
		B_FANCY_BORDER);
	scroll->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	return scroll;
}

void CTabRegistered::GetMinimumSize(float* width, float* height) const
{
	// The status line keeps room for the head of the failure; three rows of
	// types above the button row.
	const BView* status = mStatus->Parent();
	// To this text's width comes the gap right of the status line, which stays the same at any
	// page width because the line follows both sides.
	const BString head = BString(" ").Append(CRegistryUpdate::NO_SERVER);
	const float statusWidth = StringWidth(head.String()) + 8;
	*width = statusWidth + (Bounds().right - status->Frame().right);
	*height = HeightAbove(std::min(status->Frame().top, mButton->Frame().top), 3);
}

CTabRegistered::~CTabRegistered()
{
	EmptyList();
}

// MakeEmpty forgets the rows without freeing them, so they are gathered first and deleted once the
// view no longer points at them. FullListItemAt also reaches the rows under a collapsed type.
void CTabRegistered::EmptyList()
{
	std::vector<BListItem*> rows;
	rows.reserve(mList->FullListCountItems());
	for (int32 index = 0; BListItem* row = mList->FullListItemAt(index); index++)
		rows.push_back(row);
	mList->MakeEmpty();
	for (BListItem* row : rows)
		delete row;
}

void CTabRegistered::EnsureFilled()
{
	if (mFilled)
		return;
	mFilled = true;
	// All rows come from CRegItem::Make, which the casts in ToClipboard rely on.
	CRegItem::mColumnWidth = mWin->MediaTypes()->FillOutlineList(mList, CRegItem::Make);
}

void CTabRegistered::ShowList()
{
	EmptyList();
	mFilled = false;
	mWin->MediaTypes()->CountTypes(&mLoadedTop, &mLoadedSub);
	if (Window() != nullptr)
		EnsureFilled();
	ShowState(nullptr);
}

void CTabRegistered::Reload()
{
	mWin->MediaTypes()->LoadRegisteredTypes();
	ShowList();
}

// Does nothing when ThreadAquire refuses; past that point each path has to reach ThreadRelease. A
// running update is ended whatever stopOnly says.
void CTabRegistered::StartStop(bool stopOnly)
{
	if (!ThreadAquire())
		return;
	if (ThreadRuns()) {
		const int32 result = ThreadStop();
		// The report is copied before its owner goes, and the owner goes only after ThreadStop,
		// because the thread works on it.
		const BString report = mUpdate->Report();
		mUpdate.reset();
		// Set before Reload, whose ShowState puts it after the counts.
		mSourceNote = result == 0 ? report : BString();
		Reload();
		mButton->SetLabel(LABEL_UPDATE);
		mBusyBar->SetState(false);
		// Comes after Reload, which would overwrite the reason with the counts. A result other
		// than 0 and -1 leaves the plain counts standing.
		if (result == -1) {
			BString failure(" ");
			ShowState((failure << report).String());
		}
	} else if (!stopOnly) {
		mSourceNote = "";
		mFoundTop = 0;
		mFoundSub = 0;
		mButton->SetLabel(LABEL_STOP);
		// Has to exist before ThreadStart, since the thread calls Run on it. It counts into this
		// page's two counters, zeroed above so that the status does not begin with the last run's
		// numbers.
		mUpdate = std::make_unique<CRegistryUpdate>(CRegistryUpdate::FromSettings(
			[this] { return mWorker.Go(); }, &mFoundTop, &mFoundSub));
		// Show the run at once rather than at the first pulse; a thread that
		// could not be made has said so in the status line already.
		if (ThreadStart("Get") == B_OK) {
			ShowState(nullptr);
		} else {
			mUpdate.reset();
			mButton->SetLabel(LABEL_UPDATE);
		}
	}
	ThreadRelease();
}

// The update runs on a thread of its own and tells the window of its end
// through the window's queue; it changes no view.
bool CTabRegistered::StartWork(const char* name)
{
	std::function<void()> ended = EndNotice(MSG_UPDATE);
	return mWorker.Start(name, [this, ended] {
		const int32 result = mUpdate->Run();
		// A run that was told to stop sends no notice, as whoever stopped it does the clearing up.
		if (mWorker.Go())
			ended();
		return result;
	});
}

int32 CTabRegistered::StopWork()
{
	return mWorker.Stop();
}

void CTabRegistered::ShowState(const char* text)
{
	BString status;
	if (text != nullptr) {
		status = text;
	} else if (ThreadRuns()) {
		status << " Found " << mFoundTop.load() << "/" << mFoundSub.load()
			<< " Top/Sub-level Types";
		mBusyBar->SetState(true);
	} else {
		status << " Top/Sub-level Types: " << static_cast<int64>(mLoadedTop) << "/"
			<< static_cast<int64>(mLoadedSub);
		// With 10 and 2000 types loaded and the note "https", the line reads " Top/Sub-level
		// Types: 10/2000, https".
		if (!mSourceNote.IsEmpty())
			status << ", " << mSourceNote;
	}
	mStatus->SetText(status.String());
}

void CTabRegistered::ToClipboard(TCpyWhat what)
{
	EnsureFilled();
	BString text;
	if (what == CPY_SELECTED) {
		// CurrentSelection gives a negative index past the last selected row, which ends the loop.
		for (int32 index = 0; mList->CurrentSelection(index) >= 0; index++) {
			CRegItem* row = static_cast<CRegItem*>(mList->ItemAt(mList->CurrentSelection(index)));
			text << row->Text() << "\n";
		}
	} else {
		// CPY_ALL includes the rows under collapsed types, the other case only those now unfolded.
		// LINE goes before each top-level row but the first.
		const bool all = what == CPY_ALL;
		const int32 count = all ? mList->FullListCountItems() : mList->CountItems();
		for (int32 index = 0; index < count; index++) {
			CRegItem* row = static_cast<CRegItem*>(all ? mList->FullListItemAt(index)
				: mList->ItemAt(index));
			if (index > 0 && row->OutlineLevel() == 0)
				text << LINE;
			text << row->Text() << "\n";
		}
	}
	CTabBase::ToClipboard(text.String(), text.Length());
}

bool CTabRegistered::ListIsEmpty()
{
	EnsureFilled();
	return mList->FullListCountItems() == 0;
}

bool CTabRegistered::ListIsOutline()
{
	return true;
}

// Needs no EnsureFilled: an outline without rows has no selection either.
bool CTabRegistered::ListIsSelected()
{
	return mList->CurrentSelection() >= 0;
}

void CTabRegistered::CollapseExpand(bool collapse)
{
	EnsureFilled();
	// Walks the full list because its indices stay put while rows collapse; those of the visible
	// list would shift.
	for (int32 index = 0; BListItem* row = mList->FullListItemAt(index); index++) {
		if (row->OutlineLevel() != 0)
			continue;
		if (collapse)
			mList->Collapse(row);
		else
			mList->Expand(row);
	}
}

void CTabRegistered::PutPrefs()
{
}
