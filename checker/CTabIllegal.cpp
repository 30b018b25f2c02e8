#include "checker/CTabIllegal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/CListColors.h"
#include "common/CSafeText.h"
#include "common/Constants.h"
#include "common/MessageCodes.h"
#include "findings/CListView.h"
#include "platform/app/BMessage.h"
#include "platform/app/GuiQueue.h"
#include "platform/interface/BBitmap.h"
#include "platform/interface/BBox.h"
#include "platform/interface/BButton.h"
#include "platform/interface/BCheckBox.h"
#include "platform/interface/BFont.h"
#include "platform/interface/BScrollBar.h"
#include "platform/interface/BScrollView.h"
#include "platform/interface/BTextView.h"
#include "platform/storage/BAppFileInfo.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BFile.h"
#include "platform/storage/BNodeInfo.h"
#include "platform/storage/BVolume.h"
#include "scan/CFindingsText.h"
#include "settings/CPrefs.h"
#include "tabs/CBusyBar.h"
#include "tabs/CPageWindow.h"

namespace {

const char* const LABEL_CHECK = "Check for illegal MIME Types";
const char* const LABEL_STOP = "Stop checking";

// How long and how many rows the window thread files at a time before it
// handles its other events: well inside a frame, whatever a row costs.
constexpr bigtime_t FILING_STEP = 3000;
constexpr size_t FILING_ROWS = 8000;

// Where the picture of a finding comes from.
enum : char {
	// These letters are the first character of a key in the picture cache, so they must stay
	// distinct.
	ICON_FILE = 'F',
	ICON_SIGNATURE = 'S',
	ICON_SUPPORTED = 'T'
};

// A missing box counts as off.
bool IsOn(const BCheckBox* box)
{
	return box != nullptr && box->Value() == B_CONTROL_ON;
}

// The settings keys of the option boxes, in the order of Options().
const char* const OPTION_KEYS[] = {PREFS_TAB_CONVERSION, PREFS_TAB_IDENTIFY,
	PREFS_TAB_SIGNATURES, PREFS_TAB_SUPPORTED, PREFS_TAB_CASE, PREFS_TAB_CONTENT};

}

CTabIllegal::CTabIllegal(BRect frame, CPageWindow* win)
	:
	CTabBase(frame, win, "TabIllegal"),
	mButton(nullptr),
	mBusyBar(nullptr),
	mList(nullptr),
	mInfoView(nullptr),
	mAutoConversion(nullptr),
	mAutoIdentify(nullptr),
	mCheckSignatures(nullptr),
	mCheckSupported(nullptr),
	mCheckCase(nullptr),
	mCheckContent(nullptr),
	mVolumeView(nullptr),
	mVolumeScroll(nullptr),
	mVolumeList(20),
	mRetiredVolumes(20),
	mAlive(std::make_shared<bool>(true))
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	BRect bounds = Bounds();

	mButton = new BButton(bounds, "", LABEL_CHECK, new BMessage(MSG_CHECK),
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_NAVIGABLE);
	AddChild(mButton);
	mButton->ResizeToPreferred();
	float buttonWidth = mButton->Bounds().Width();
	float buttonHeight = mButton->Bounds().Height();
	mButton->MoveTo(bounds.right - buttonWidth, bounds.bottom - buttonHeight);
	mButton->SetEnabled(false);

	mBusyBar = new CBusyBar(BRect(0, 0, 9, buttonHeight - 4), "", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	AddChild(mBusyBar);
	mBusyBar->MoveTo(mButton->Frame().left - 10 - BORDER * 0.5f, mButton->Frame().top + 2);

	BBox* check = new BBox(BRect(20, 50, 100, 100), "", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_FANCY_BORDER);
	check->SetLabel("Check");
	check->SetFont(be_plain_font);
	AddChild(check);
	mCheckSupported = AddCheckbox(check, nullptr, "Supported Types", PREFS_TAB_SUPPORTED);
	mCheckSignatures = AddCheckbox(check, mCheckSupported, "Application Signatures",
		PREFS_TAB_SIGNATURES);
	mCheckCase = AddCheckbox(check, mCheckSignatures, "Case Sensitive", PREFS_TAB_CASE);
	mCheckContent = AddCheckbox(check, mCheckCase, "Content", PREFS_TAB_CONTENT);
	check->MoveTo(0, bounds.bottom - check->Bounds().Height());

	BBox* automatic = new BBox(BRect(20, 150, 100, 150), "", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_FANCY_BORDER);
	automatic->SetLabel("Automatic");
	automatic->SetFont(be_plain_font);
	AddChild(automatic);
	mAutoIdentify = AddCheckbox(automatic, nullptr, "Identify", PREFS_TAB_IDENTIFY);
	mAutoConversion = AddCheckbox(automatic, mAutoIdentify, "Conversion", PREFS_TAB_CONVERSION);
	automatic->MoveTo(check->Frame().right + BORDER, bounds.bottom - automatic->Bounds().Height());
	// Made following the top, so that growing their box moved none of them.
	for (BCheckBox* option : Options())
		option->SetResizingMode(B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);

	BRect textFrame(0, 0, 10, 10);
	mInfoView = new BTextView(textFrame, "", textFrame, B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	mInfoView->MakeSelectable(false);
	mInfoView->MakeEditable(false);
	mInfoView->SetWordWrap(false);
	mInfoView->MakeResizable(true);
	mInfoView->ResizeTo(automatic->Frame().right - 4, 3 * mInfoView->LineHeight(0));
	mInfoView->SetTextRect(mInfoView->Bounds());
	BScrollView* textScroll = new BScrollView("", mInfoView, B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, 0,
		false, false, B_FANCY_BORDER);
	AddChild(textScroll);
	textScroll->MoveTo(0, check->Frame().top - textScroll->Bounds().Height() - BORDER);
	mInfoView->SetTextRect(mInfoView->Bounds());

	BRect textArea = textScroll->Frame();
	BRect buttonFrame = mButton->Frame();
	mVolumeView = new BView(BRect(textArea.right + BORDER + 2, textArea.top + 2,
		buttonFrame.right - 2 - 14, buttonFrame.top - 2 - BORDER), "", B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW);
	// Below its rows the volume area is a list's empty part.
	mVolumeView->SetViewColor(CListColors::Base());
	// Screen readers hear the volume boxes as one list of their own.
	mVolumeView->SetAccessibleRole(B_ACCESSIBLE_LIST);
	mVolumeView->SetAccessibleName("Volumes");
	mVolumeScroll = new BScrollView("", mVolumeView, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, 0,
		false, true, B_FANCY_BORDER);
	AddChild(mVolumeScroll);

	BRect listFrame = Frame().OffsetToCopy(0, 0);
	listFrame.InsetBy(2, 2);
	listFrame.right -= 14;
	float upper = check->Frame().top < textArea.top ? check->Frame().top : textArea.top;
	listFrame.bottom = upper - BORDER - 14 - 1;
	mList = new CListView(listFrame, mInfoView);
	BScrollView* listScroll = new BScrollView("", mList, B_FOLLOW_ALL_SIDES, 0, true, true,
		B_FANCY_BORDER);
	listScroll->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(listScroll);
}

void CTabIllegal::GetMinimumSize(float* width, float* height) const
{
	// The bottom row: the two option boxes, then (not touching them) the busy
	// bar and the button; above it the info text, then the volume area as
	// wide as the button at least; above them three rows of findings.
	const BView* automatic = mAutoIdentify->Parent();
	const BView* info = mInfoView->Parent();
	*width = std::max(WidthBetween(automatic, mBusyBar, 2), WidthBetween(info, mButton, BORDER));
	*height = HeightAbove(std::min(info->Frame().top, mCheckSupported->Parent()->Frame().top), 3);
}

CTabIllegal::~CTabIllegal()
{
	// The run's threads may still hand rows over until they are joined.
	mRun.reset();
	mAlive.reset();
	FreeBatches();
	DeleteRetiredVolumes();
	ReleaseIcons();
}

// The first option of a box starts at 10, below the box's label, or lower
// where the desktop's font makes the label taller than that.
float CTabIllegal::FirstOptionTop(BBox* box)
{
	// An ascent of 9.2 and a descent of 2.3 make 11.5, rounded up to 12, so the option starts at
	// 12; a sum of 9 leaves it at 10.
	font_height height;
	box->GetFontHeight(&height);
	return std::max(10.0f, std::ceil(height.ascent + height.descent));
}

BCheckBox* CTabIllegal::AddCheckbox(BBox* box, BView* previous, const char* label,
	const char* key)
{
	BCheckBox* checkBox = new BCheckBox(Bounds(), "", label, nullptr,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	box->AddChild(checkBox);
	checkBox->ResizeToPreferred();
	checkBox->MoveTo(BORDER, previous != nullptr ? previous->Frame().bottom : FirstOptionTop(box));
	checkBox->SetValue(CPrefs::Main().Bool(key) ? B_CONTROL_ON : B_CONTROL_OFF);

	BRect frame = checkBox->Frame();
	float width = box->Bounds().Width();
	if (frame.right + BORDER >= width)
		width = frame.right + BORDER;
	box->ResizeTo(width, frame.bottom + BORDER - 1);
	return checkBox;
}

// #pragma mark - the page

std::array<BCheckBox*, 6> CTabIllegal::Options() const
{
	return {mAutoConversion, mAutoIdentify, mCheckSignatures, mCheckSupported, mCheckCase,
		mCheckContent};
}

// Switches the page between its idle and running looks. Every volume box is deselected because the
// selection marks the volume being walked, and a stopped run leaves its mark behind. The options
// are disabled so that they stay as the run read them.
void CTabIllegal::SetBusy(bool busy)
{
	for (int32 i = 0; CVolumeItem* item = (CVolumeItem*)mVolumeList.ItemAt(i); i++) {
		item->Select(false);
		item->SetEnabled(!busy);
	}
	mButton->SetLabel(busy ? LABEL_STOP : LABEL_CHECK);
	mList->SetSearching(busy);
	for (BCheckBox* option : Options())
		option->SetEnabled(!busy);
}

// Ends a running check, or starts one unless stopOnly is set. Nothing happens when ThreadAquire
// fails; otherwise each path must reach ThreadRelease.
void CTabIllegal::StartStop(bool stopOnly)
{
	if (!ThreadAquire())
		return;
	if (ThreadRuns()) {
		ThreadStop();
		SetBusy(false);
		mBusyBar->SetState(false);
		// Only after ThreadStop, since the run may have been walking one of these boxes. The
		// button was kept enabled for the run, so its state is worked out again next.
		DeleteRetiredVolumes();
		ProcessVolumeListChange();
	} else if (!stopOnly) {
		mList->Empty();
		// The page turns busy before the thread exists, so the deselecting can't wipe out the mark
		// that CheckVolume sets. A failed start turns it back.
		SetBusy(true);
		if (ThreadStart("Search") != B_OK)
			SetBusy(false);
	}
	ThreadRelease();
}

void CTabIllegal::ShowState(const char* text)
{
	if (text != nullptr)
		mInfoView->SetText(text);
	else {
		const CScan* scan = mRun != nullptr ? &mRun->Scan() : nullptr;
		// A run whose volume went away only looks finished.
		std::string shown = CScan::StatusText(scan != nullptr ? scan->Status(mList->TypeCount())
			: CScan::TStatus(), " ");
		const std::string gone = scan != nullptr ? scan->GoneVolume() : std::string();
		if (!gone.empty())
			shown += "\n Stopped: the volume \"" + gone + "\" was unmounted";
		mInfoView->SetText(shown.c_str());
	}
	mBusyBar->SetState(true);
}

void CTabIllegal::ToClipboard(CTabBase::TCpyWhat what)
{
	std::string text;
	CFindingsText writer(&text, CFindingsText::OPENS_TEXT,
		what == CPY_SELECTED ? CFindingsText::UNSEPARATED : CFindingsText::SEPARATED);
	// As the window shows them: other programs take the clipboard's text as
	// UTF-8.
	auto take = [&](const CListItem* row) {
		const std::string shown = CSafeText::Shown(row->Text(), CSafeText::FOR_COPY);
		if (row->OutlineLevel() == 0)
			writer.Group(shown);
		else
			writer.Row(shown);
	};
	switch (what) {
		case CPY_ALL:
			for (int32 i = 0; i < mList->FullListCountItems(); i++)
				take(mList->FullListItemAt(i));
			break;
		case CPY_DISPLAYED:
			for (int32 i = 0; i < mList->CountItems(); i++)
				take(mList->ItemAt(i));
			break;
		case CPY_SELECTED:
			for (int32 i = 0; mList->CurrentSelection(i) >= 0; i++)
				take(mList->ItemAt(mList->CurrentSelection(i)));
			break;
	}
	CTabBase::ToClipboard(text.c_str(), int32(text.size()));
}

void CTabIllegal::CollapseExpand(bool collapse)
{
	if (collapse)
		mList->CollapseAll();
	else
		mList->ExpandAll();
}

bool CTabIllegal::ListIsSelected()
{
	return mList->CurrentSelection() >= 0;
}

bool CTabIllegal::ListIsOutline()
{
	return true;
}

bool CTabIllegal::ListIsEmpty()
{
	return mList->IsEmpty();
}

void CTabIllegal::PutPrefs()
{
	if (GPrefsMain == nullptr)
		return;
	const auto options = Options();
	for (size_t i = 0; i < options.size(); i++)
		GPrefsMain->Put(OPTION_KEYS[i], IsOn(options[i]));
}

void CTabIllegal::SettingsChanged(const std::vector<std::string>& keys)
{
	const auto options = Options();
	for (size_t i = 0; i < options.size(); i++) {
		if (std::find(keys.begin(), keys.end(), OPTION_KEYS[i]) != keys.end())
			options[i]->SetValue(CPrefs::Main().Bool(OPTION_KEYS[i]) ? B_CONTROL_ON : B_CONTROL_OFF);
	}
}

// #pragma mark - the volume boxes

void CTabIllegal::AddVolume(int32 device)
{
	BVolume volume;
	if (volume.SetTo(device) == B_OK)
		AddVolume(volume);
}

void CTabIllegal::AddVolume(const BVolume& volume)
{
	char name[B_FILE_NAME_LENGTH];
	// Volumes that are not persistent, keep no MIME types or give no name get no box, and the
	// caller isn't told.
	if (volume.InitCheck() != B_OK || !volume.IsPersistent() || !volume.KnowsMime()
		|| volume.GetName(name) != B_OK)
		return;

	CVolumeItem* item = new CVolumeItem(volume, name, mVolumeView->Bounds().Width(), this);
	// A box that arrives during a run starts disabled like the others; SetBusy enables it when the
	// run ends.
	item->SetEnabled(!ThreadRuns());
	int32 index = 0;
	while (CVolumeItem* other = (CVolumeItem*)mVolumeList.ItemAt(index)) {
		if (std::strcmp(item->Label(), other->Label()) >= 0)
			break;
		index++;
	}
	{
		// NextVolume goes through this list on the scan's thread, so the insertion must not
		// overlap its loop.
		std::lock_guard<std::mutex> guard(mVolumeLock);
		mVolumeList.AddItem(item, index);
	}
	mVolumeView->AddChild(item);
	SortVolumeList();
}

// Takes away the box of an unmounted device. An unknown device leaves the list as it is, but the
// button's state is still checked.
void CTabIllegal::RemVolume(int32 device)
{
	CVolumeItem* found = nullptr;
	for (int32 i = 0; CVolumeItem* item = (CVolumeItem*)mVolumeList.ItemAt(i); i++) {
		if (item->Device() == device) {
			found = item;
			break;
		}
	}
	if (found != nullptr) {
		mVolumeView->RemoveChild(found);
		{
			std::lock_guard<std::mutex> guard(mVolumeLock);
			mVolumeList.RemoveItem(found);
		}
		// A running scan may hold the box: it lives on until the run ends.
		if (ThreadRuns())
			mRetiredVolumes.AddItem(found);
		else
			delete found;
		SortVolumeList();
	}
	ProcessVolumeListChange();
}

// Stacks the boxes in the list's order, each starting where the one above ends, then fits the
// scroll bar to their total height.
void CTabIllegal::SortVolumeList()
{
	float visible = mVolumeScroll->Bounds().Height() - 4;
	float y = 0;
	for (int32 i = 0; CVolumeItem* item = (CVolumeItem*)mVolumeList.ItemAt(i); i++) {
		item->MoveTo(5, y);
		y = item->Frame().bottom;
	}
	BScrollBar* bar = mVolumeScroll->ScrollBar(B_VERTICAL);
	if (bar == nullptr)
		return;
	// With 100 visible and boxes down to 250, the range is 150 and the proportion 0.4. Boxes down
	// to 60 give -40 and 1.67, which become 0 and 1: nothing to scroll. An empty list skips the
	// division by zero.
	float range = y - visible;
	bar->SetRange(0, range > 0 ? range : 0);
	float proportion = y > 0 ? visible / y : 1;
	bar->SetProportion(proportion < 1 ? proportion : 1);
}

void CTabIllegal::ProcessVolumeListChange()
{
	bool ticked = false;
	for (int32 i = 0; CVolumeItem* item = (CVolumeItem*)mVolumeList.ItemAt(i); i++) {
		if (item->Value() == B_CONTROL_ON) {
			ticked = true;
			break;
		}
	}
	// A running check can always be stopped, whatever was unticked or
	// unmounted meanwhile.
	if (mButton != nullptr)
		mButton->SetEnabled(ticked || ThreadRuns());
}

void CTabIllegal::DeleteRetiredVolumes()
{
	// The cast selects removal by index over removal by pointer. An empty list returns null, which
	// ends the loop.
	while (CVolumeItem* item = (CVolumeItem*)mRetiredVolumes.RemoveItem((int32)0))
		delete item;
}

// The boxes may be added or removed while the run goes on: the run takes, in
// the list's order, the first ticked box it has not walked yet, so a shifted
// list makes it walk no volume twice and pass over none.
CVolumeItem* CTabIllegal::NextVolume(std::set<CVolumeItem*>* visited)
{
	// The lock covers the search only. The box returned stays valid without it, because RemVolume
	// retires boxes during a run instead of deleting them; that also keeps a new box from getting
	// an address already in visited.
	std::lock_guard<std::mutex> guard(mVolumeLock);
	for (int32 i = 0; CVolumeItem* item = (CVolumeItem*)mVolumeList.ItemAt(i); i++) {
		if (visited->insert(item).second && item->Value() == B_CONTROL_ON)
			return item;
	}
	return nullptr;
}

bool CTabIllegal::VolumeRoot(const CVolumeItem* item, BEntry* root)
{
	BVolume volume;
	BDirectory folder;
	return volume.SetTo(item->Device()) == B_OK && volume.GetRootDirectory(&folder) == B_OK
		&& folder.GetEntry(root) == B_OK;
}

// #pragma mark - the scan

CScanOptions CTabIllegal::RunOptions() const
{
	CScanOptions options;
	options.identify = IsOn(mAutoIdentify);
	options.conversion = IsOn(mAutoConversion);
	options.signatures = IsOn(mCheckSignatures);
	options.supported = IsOn(mCheckSupported);
	options.caseSensitive = IsOn(mCheckCase);
	options.content = IsOn(mCheckContent);
	// A hidden setting: the page has no box for it.
	options.reportUntyped = CPrefs::Main().Bool(PREFS_CHK_REPORT_UNTYPED);
	// The rows' pictures tell executables from documents.
	options.markExecutables = true;
	options.threads = CPrefs::Main().Int32(PREFS_CHK_THREADS);
	return options;
}

CScanRun::TRules CTabIllegal::WindowRules() const
{
	CScanRun::TRules rules;
	BList from(20), to(20);
	if (mWin != nullptr)
		mWin->FillConvList(&from, &to);
	for (int32 i = 0; i < from.CountItems() && i < to.CountItems(); i++)
		rules.emplace_back((const char*)from.ItemAt(i), (const char*)to.ItemAt(i));
	for (BList* list : {&from, &to}) {
		while (!list->IsEmpty())
			delete[] (char*)list->RemoveItem((int32)0);
	}
	return rules;
}

bool CTabIllegal::StartWork(const char* name)
{
	return StartRun(name, RunOptions(), TickedVolumes(), WindowRules());
}

bool CTabIllegal::StartRun(const char* name, const CScanOptions& options,
	CScanRun::TNextFolder folders, CScanRun::TRules rules)
{
	mRun.reset();
	FreeBatches();
	mWalkEnded = false;
	mAllFiled = false;
	mEndNotice = EndNotice(MSG_CHECK);
	CFindingSink* sink = this;
	mRun = std::make_unique<CScanRun>(mWin != nullptr ? mWin->MediaTypes() : nullptr, sink,
		options, std::move(rules));
	// The rows of the last run are freed on the run's thread, not the window's.
	CListView* list = mList;
	bool first = true;
	mRun->SetNextFolder([list, first, folders](BEntry* folder) mutable {
		if (first)
			list->FreeEmptiedRows();
		first = false;
		return folders(folder);
	});
	mRun->SetOnEnd([this] { WalkEnded(); });
	// The walkers, a thread per core, give way to the window's thread, which
	// files their rows and must answer within a frame.
	if (mRun->Start(name, B_LOW_PRIORITY))
		return true;
	mAllFiled = true;
	return false;
}

int32 CTabIllegal::StopWork()
{
	if (mRun != nullptr)
		mRun->Stop();
	FilePending(true);
	FreeBatches();
	mAllFiled = true;
	ReleaseIcons();
	return 0;
}

CScanRun::TNextFolder CTabIllegal::TickedVolumes()
{
	std::set<CVolumeItem*> visited;
	CVolumeItem* current = nullptr;
	return [this, visited, current](BEntry* root) mutable {
		if (current != nullptr)
			PostMark(current, false);
		current = nullptr;
		while (CVolumeItem* item = NextVolume(&visited)) {
			if (VolumeRoot(item, root)) {
				current = item;
				PostMark(item, true);
				return true;
			}
		}
		return false;
	};
}

// A box may be unmounted and, once the run is over, deleted before the mark
// arrives: only a box still listed while the run goes on is marked.
void CTabIllegal::PostMark(CVolumeItem* item, bool mark)
{
	std::weak_ptr<bool> alive = mAlive;
	gui_queue::post([this, alive, item, mark] {
		if (alive.expired() || !ThreadRuns() || !mVolumeList.HasItem(item))
			return;
		item->Select(mark);
	});
}

void CTabIllegal::Push(std::atomic<TRowBatch*>* stack, TRowBatch* batch)
{
	batch->next = stack->load(std::memory_order_relaxed);
	while (!stack->compare_exchange_weak(batch->next, batch, std::memory_order_release,
		std::memory_order_relaxed)) {
	}
}

void CTabIllegal::FreeAll(TRowBatch* batches)
{
	while (batches != nullptr) {
		TRowBatch* next = batches->next;
		delete batches;
		batches = next;
	}
}

void CTabIllegal::FreeBatches()
{
	FreeAll(mArrived.exchange(nullptr, std::memory_order_acquire));
	FreeAll(mSpent.exchange(nullptr, std::memory_order_acquire));
	for (TRowBatch* batch : mTaken)
		delete batch;
	mTaken.clear();
}

void CTabIllegal::Deliver(TRowBatch* batch)
{
	FreeAll(mSpent.exchange(nullptr, std::memory_order_acquire));
	Push(&mArrived, batch);
	if (!mFilingPosted.exchange(true))
		PostFiling();
}

void CTabIllegal::WalkEnded()
{
	mWalkEnded = true;
	if (!mFilingPosted.exchange(true))
		PostFiling();
}

void CTabIllegal::PostFiling()
{
	std::weak_ptr<bool> alive = mAlive;
	gui_queue::post([this, alive] {
		if (!alive.expired())
			FilePending(false);
	});
}

void CTabIllegal::FilePending(bool all)
{
	const bigtime_t end = system_time() + FILING_STEP;
	// What arrived before the walk's end was seen is all there is.
	const bool ended = mWalkEnded.load();
	const size_t oldest = mTaken.size();
	for (TRowBatch* batch = mArrived.exchange(nullptr, std::memory_order_acquire);
		batch != nullptr; batch = batch->next)
		mTaken.insert(mTaken.begin() + oldest, batch);
	size_t filed = 0;
	while (!mTaken.empty() && (all || (system_time() < end && filed < FILING_ROWS))) {
		TRowBatch* batch = mTaken.front();
		mTaken.pop_front();
		filed += batch->rows.size();
		if (mWin == nullptr || mWin->Lock()) {
			mList->AddRows(&batch->rows);
			if (mWin != nullptr)
				mWin->Unlock();
		}
		Push(&mSpent, batch);
	}
	if (all) {
		// A stopped run does not end by itself.
		mWalkEnded = false;
		return;
	}
	// While rows keep coming, this thread posts the next filing itself; a
	// walking thread posts one only when filing had stopped (its task would
	// be freed here, by this thread, in that thread's allocator).
	if (mTaken.empty() && mArrived.load() == nullptr) {
		if (ended)
			return WalkFiled();
		mFilingPosted = false;
		// A batch or the end that came meanwhile found the filing posted.
		if ((mArrived.load() == nullptr && !mWalkEnded.load()) || mFilingPosted.exchange(true))
			return;
	}
	PostFiling();
}

void CTabIllegal::WalkFiled()
{
	mFilingPosted = false;
	if (!mWalkEnded.exchange(false))
		return;
	// No walking thread is left to free the filed batches.
	FreeAll(mSpent.exchange(nullptr, std::memory_order_acquire));
	mAllFiled = true;
	mEndNotice();
}

// Hands over a batch of one. The result matters: CScan counts a finding only when this returns
// true.
bool CTabIllegal::Found(const CFinding& finding)
{
	return FoundBatch(&finding, 1) == 1;
}

// A batch of findings becomes rows here, on the walking thread (their texts,
// pictures and order); the window thread only files them. After a stop the
// batch is dropped.
int32 CTabIllegal::FoundBatch(const CFinding* findings, int32 count)
{
	// The rows copy their paths; the types they are filed under must last
	// until the window thread files them, so the batch keeps them.
	auto types = std::make_shared<std::string>();
	std::vector<size_t> typeAt;
	for (int32 i = 0; i < count; i++) {
		const bool asBefore = i > 0 && std::strcmp(findings[i - 1].Group(), findings[i].Group()) == 0;
		typeAt.push_back(asBefore ? typeAt.back() : types->size());
		if (!asBefore)
			types->append(findings[i].Group()).push_back('\0');
	}
	std::vector<CListView::Finding> rows;
	rows.reserve(size_t(count));
	for (int32 i = 0; i < count; i++) {
		// Findings side by side mostly share their picture.
		const bool asBefore = i > 0 && SamePicture(findings[i - 1], findings[i]);
		rows.push_back({CListItem::eType(findings[i].kind), types->c_str() + typeAt[size_t(i)],
			findings[i].path, asBefore ? rows.back().icon : CachedIcon(findings[i]),
			findings[i].Detail()});
	}
	if (mRun == nullptr || !mRun->Go())
		return 0;
	TRowBatch* batch = new TRowBatch;
	batch->types = std::move(types);
	batch->rows = CListView::MakeRows(rows);
	Deliver(batch);
	return count;
}

bool CTabIllegal::SamePicture(const CFinding& one, const CFinding& other)
{
	return one.kind == other.kind && one.executable == other.executable
		&& std::strcmp(one.Group(), other.Group()) == 0;
}

// The picture of a finding depends on its source, the type and, where the
// file manager falls back on it (a file without a type, a type without a
// picture), the kind of file: an executable looks unlike a document. Each is
// asked for once a run and shared by every row that shows it. The walk's
// threads share the cache.
std::shared_ptr<BBitmap> CTabIllegal::CachedIcon(const CFinding& finding)
{
	// What could not be read or written shows the kind's own picture.
	if (CFinding::IsFailure(finding.kind))
		return nullptr;
	const char source = finding.kind == CFinding::eApplSignature ? ICON_SIGNATURE
		: finding.kind == CFinding::eApplSupportedType ? ICON_SUPPORTED : ICON_FILE;
	const char* type = finding.type;
	char key[B_MIME_TYPE_LENGTH + 2];
	key[0] = source;
	key[1] = source == ICON_SUPPORTED ? ' ' : finding.executable ? 'x' : '-';
	const size_t length = std::min(std::strlen(type), sizeof(key) - 2);
	std::memcpy(key + 2, type, length);
	const std::string_view keyText(key, length + 2);
	std::lock_guard<std::mutex> guard(mIconLock);
	auto known = mIconCache.find(keyText);
	if (known != mIconCache.end())
		return known->second;

	BBitmap* icon = new BBitmap(MICON_RECT, B_CMAP8);
	BFile file(finding.path, B_READ_ONLY);
	BNodeInfo info(&file);
	BAppFileInfo appInfo(&file);
	bool found;
	if (source == ICON_SUPPORTED)
		found = appInfo.GetIconForType(type, icon, B_MINI_ICON) == B_OK;
	else {
		found = info.GetTrackerIcon(icon, B_MINI_ICON) == B_OK
			|| (source == ICON_FILE ? info.GetIcon(icon, B_MINI_ICON) == B_OK
				: appInfo.GetIcon(icon, B_MINI_ICON) == B_OK);
	}
	if (!found) {
		delete icon;
		icon = nullptr;
	}
	return mIconCache[std::string(keyText)] = CListItem::SharedIcon(icon);
}

// Rows share ownership of their pictures and keep them after this. The cache's lock isn't taken,
// so no walk may still be filing findings.
void CTabIllegal::ReleaseIcons()
{
	mIconCache.clear();
}
