#pragma once
// The "Illegal MIME Types" page: the volume boxes, the five options, the
// Check / Stop button with its busy bar, the status text and the findings
// list. The scan is a CScanRun with threads of its own ("Search"), which the
// page makes, starts and stops; its findings come back as rows made on the
// walking threads and are filed into the list on the window thread, through
// the window's queue: no walking thread ever takes the window's lock.
#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "checker/CVolumeItem.h"
#include "platform/support/BList.h"
#include "findings/CListView.h"
#include "scan/CFindingSink.h"
#include "scan/CScanRun.h"
#include "tabs/CTabBase.h"

class BBitmap;
class BBox;
class BButton;
class BCheckBox;
class BEntry;
class BScrollView;
class BTextView;
class BView;
class BVolume;
class CBusyBar;
class CPageWindow;

class CTabIllegal : public CTabBase, private CFindingSink {
public:
	// The option boxes, in the order they are stored.
	enum TOption {
		OPT_CONVERSION = 0,
		OPT_IDENTIFY = 1,
		OPT_SIGNATURES = 2,
		OPT_SUPPORTED = 3,
		OPT_CASE = 4,
		OPT_CONTENT = 5
	};

	CTabIllegal(BRect frame, CPageWindow* win);
	~CTabIllegal() override;

	// The page interface of the window.
	using CTabBase::ToClipboard;
	// The settings of these keys were changed by another process: the boxes
	// of those keys show their new values.
	void SettingsChanged(const std::vector<std::string>& keys);
	void GetMinimumSize(float* width, float* height) const override;
	void PutPrefs() override;
	void ToClipboard(CTabBase::TCpyWhat what) override;
	bool ListIsEmpty() override;
	bool ListIsOutline() override;
	bool ListIsSelected() override;
	void ShowState(const char* text) override;
	void CollapseExpand(bool collapse) override;

	static float FirstOptionTop(BBox* box);
	void StartStop(bool stopOnly);

	// The volume boxes. A volume the roster gave is added without reading the
	// mount table again.
	void AddVolume(int32 device);
	void AddVolume(const BVolume& volume);
	void RemVolume(int32 device);
	void SortVolumeList();
	void ProcessVolumeListChange();

protected:
	// The run of the button: the boxes' options, the conversion page's
	// rules, the ticked volumes.
	bool StartWork(const char* name) override;
	// Stops the run, waits for its threads and files what they found.
	int32 StopWork() override;

private:
	// What the tests and the benchmarks look at and drive: the list, the
	// controls and the run (tests/common/CTabIllegalProbe.h).
	friend class CTabIllegalProbe;

	// Starts a run over the folders with these options and rules.
	bool StartRun(const char* name, const CScanOptions& options, CScanRun::TNextFolder folders,
		CScanRun::TRules rules);
	// The conversion page's rules, copied on the window thread.
	CScanRun::TRules WindowRules() const;
	// The ticked volumes one after another, each marked while it is walked.
	CScanRun::TNextFolder TickedVolumes();
	// Sets a box's mark from a walking thread, through the window's queue.
	void PostMark(CVolumeItem* item, bool mark);
	// Rows made on a walking thread, with the types they are filed under;
	// linked into the stacks below.
	struct TRowBatch {
		std::shared_ptr<const std::string> types;
		std::vector<CListView::ReadyRow> rows;
		TRowBatch* next = nullptr;
	};
	static void Push(std::atomic<TRowBatch*>* stack, TRowBatch* batch);
	static void FreeAll(TRowBatch* batches);
	// Hands rows made on a walking thread to the window thread, and frees
	// the batches the window thread filed.
	void Deliver(TRowBatch* batch);
	// Window thread: files handed rows for a few milliseconds or thousand
	// rows, then lets the window breathe and comes back; once all are filed
	// after the walk's end, tells the window the run is over.
	void FilePending(bool all);
	// The walk ended and all it found is filed: the run is over.
	void WalkFiled();
	void PostFiling();
	void WalkEnded();
	// Every batch of the page, filed or not, freed (no walking thread runs).
	void FreeBatches();

	// A box whose value is the setting's, its default the table's.
	BCheckBox* AddCheckbox(BBox* box, BView* previous, const char* label, const char* key);
	void SetBusy(bool busy);
	// The options of the boxes for a run.
	CScanOptions RunOptions() const;
	// The next box to walk, read under mVolumeLock (the window thread may add
	// or remove boxes while the scan reads the list); null when none is left.
	CVolumeItem* NextVolume(std::set<CVolumeItem*>* visited);
	// The root folder of the box's volume; false when it cannot be opened.
	static bool VolumeRoot(const CVolumeItem* item, BEntry* root);
	void DeleteRetiredVolumes();
	// The six option boxes, in the order they are stored.
	std::array<BCheckBox*, 6> Options() const;

	// A finding of the scan becomes a row of the list (FoundError).
	bool Found(const CFinding& finding) override;
	int32 FoundBatch(const CFinding* findings, int32 count) override;
	void ReleaseIcons();
	// One icon per picture source and type for the run (shared with the list).
	std::shared_ptr<BBitmap> CachedIcon(const CFinding& finding);
	// Whether the two findings show the same picture (their kind, type and mark).
	static bool SamePicture(const CFinding& one, const CFinding& other);

	BButton* mButton;
	CBusyBar* mBusyBar;
	CListView* mList;
	BTextView* mInfoView;
	BCheckBox* mAutoConversion;
	BCheckBox* mAutoIdentify;
	BCheckBox* mCheckSignatures;
	BCheckBox* mCheckSupported;
	BCheckBox* mCheckCase;
	BCheckBox* mCheckContent;
	BView* mVolumeView;
	BScrollView* mVolumeScroll;
	BList mVolumeList;

	std::mutex mVolumeLock;
	// Boxes of volumes unmounted during a run: off screen, deleted when the
	// page turns idle, so a scan that holds one still holds a live box.
	BList mRetiredVolumes;
	std::mutex mIconLock;
	std::map<std::string, std::shared_ptr<BBitmap>, std::less<>> mIconCache;

	// The window thread shares no lock and no allocator with the walking
	// threads: a walking thread that holds one and waits for a processor
	// would stall the window. Batches arrive on a stack the window thread
	// takes whole (newest first); the filed ones go back on another, and a
	// walking thread frees them when it hands over its next batch.
	std::atomic<TRowBatch*> mArrived{nullptr};
	std::atomic<TRowBatch*> mSpent{nullptr};
	// A filing is on the window's queue.
	std::atomic<bool> mFilingPosted{false};
	std::atomic<bool> mWalkEnded{false};
	// Taken by the window thread, oldest first, not yet filed.
	std::deque<TRowBatch*> mTaken;
	// Everything the last run found is in the list.
	bool mAllFiled = true;
	std::function<void()> mEndNotice;
	// What the tasks on the window's queue look at: gone with the page.
	std::shared_ptr<bool> mAlive;
	// The last run; its counters stay after it, until the next.
	std::unique_ptr<CScanRun> mRun;
};
