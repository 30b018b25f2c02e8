#pragma once
// The "Illegal MIME Types" page: the volume boxes, the five options, the
// Check / Stop button with its busy bar, the status text and the findings
// list. The scan itself is CScan, run on the page's worker thread ("Search");
// the page files its findings into the list with their pictures.
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "checker/CVolumeItem.h"
#include "platform/support/BList.h"
#include "scan/CFindingSink.h"
#include "scan/CScan.h"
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
class CListView;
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
	int32 Thread() override;

	static float FirstOptionTop(BBox* box);
	void StartStop(bool stopOnly);

	// The volume boxes. A volume the roster gave is added without reading the
	// mount table again.
	void AddVolume(int32 device);
	void AddVolume(const BVolume& volume);
	void RemVolume(int32 device);
	void SortVolumeList();
	void ProcessVolumeListChange();

	// The status text for these counts (what ShowState shows without a text).
	static void StatusText(char* buffer, size_t size, int32 typeCount, int32 findings,
		int32 converted, int32 identified, int32 files, int32 folders);

	// The run without its volumes and its end, for the tests and the
	// benchmark, which walk folders of their own: Thread is PrepareRun (the
	// options of the boxes, the rules of the conversion page), CheckDir of
	// every ticked volume, FinishRun and the wait for the window.
	void PrepareRun();
	void CheckDir(const BEntry* folder);
	void FinishRun();

	// Takes the window's lock to change a view: at once on the window's own
	// thread (which holds it already), else as the worker's ThreadLock.
	bool LockForChange();
	void UnlockForChange();

	// For the window, the tests and the benchmark.
	CScan* Scan() { return &mScan; }
	CListView* List() const { return mList; }
	BButton* Button() const { return mButton; }
	BTextView* InfoView() const { return mInfoView; }
	BCheckBox* Option(TOption which) const { return Options()[which]; }
	BScrollView* VolumeScroll() const { return mVolumeScroll; }
	const BList* VolumeList() const { return &mVolumeList; }
	int32 Folders() const { return mScan.Folders(); }
	int32 Files() const { return mScan.Files(); }
	int32 Identified() const { return mScan.Identified(); }
	int32 Findings() const { return mScan.Findings(); }
	int32 Converted() const { return mScan.Converted(); }

private:
	// A box whose value is the setting's, its default the table's.
	BCheckBox* AddCheckbox(BBox* box, BView* previous, const char* label, const char* key);
	void SetBusy(bool busy);
	// The options of the boxes for a run.
	CScanOptions RunOptions() const;
	// The next box to walk, read under mVolumeLock (the window thread may add
	// or remove boxes while the scan reads the list); null when none is left.
	CVolumeItem* NextVolume(std::set<CVolumeItem*>* visited);
	void CheckVolume(CVolumeItem* item);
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

	CScan mScan;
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
};
