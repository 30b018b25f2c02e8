#pragma once
// The "Illegal MIME Types" page: the volume boxes, the five options, the
// Check / Stop button with its busy bar, the status text, the findings list,
// and the scan itself, which runs on the page's worker thread ("Search").
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "checker/CVolumeItem.h"
#include "findings/CListItem.h"
#include "platform/support/BList.h"
#include "tabs/CTabBase.h"

class BAppFileInfo;
class BBitmap;
class BBox;
class BDirectory;
class BButton;
class BCheckBox;
class BEntry;
class BNodeInfo;
class BScrollView;
class BTextView;
class BView;
class CBusyBar;
class CListView;
class CMediaTypeList;
class CPageWindow;

class CTabIllegal : public CTabBase {
public:
	CTabIllegal(BRect frame, CPageWindow* win);
	~CTabIllegal() override;

	// The page interface of the window.
	using CTabBase::ToClipboard;
	void PutPrefs() override;
	void ToClipboard(CTabBase::TCpyWhat what) override;
	bool ListIsEmpty() override;
	bool ListIsOutline() override;
	bool ListIsSelected() override;
	void ShowState(const char* text) override;
	void CollapseExpand(bool collapse) override;
	int32 Thread() override;

	BCheckBox* AddCheckbox(BBox* box, BView* previous, const char* label, const char* key,
		bool defaultValue);
	static float FirstOptionTop(BBox* box);
	void SetBusy(bool busy);
	void StartStop(bool stopOnly);

	// The volume boxes.
	void AddVolume(int32 device);
	void RemVolume(int32 device);
	void SortVolumeList();
	void ProcessVolumeListChange();

	// The scan, on the worker thread.
	void CheckDir(const BEntry* entry);
	void Check_Missing(char* type, const char* path, BNodeInfo* info);
	void Check_Mime(char* type, const char* path, BNodeInfo* info);
	void Check_Signature(char* type, const char* path, BNodeInfo* info, BAppFileInfo* appInfo);
	void Check_Supported(const char* path, BAppFileInfo* appInfo);
	const char* Check_Convert(char* type);
	void FoundError(CListItem::eType type, const char* text, const char* path,
		std::shared_ptr<BBitmap> icon);

	// The status text for these counts (what ShowState shows without a text).
	static void StatusText(char* buffer, size_t size, int32 typeCount, int32 findings,
		int32 converted, int32 identified, int32 files, int32 folders);

	// The run without its volumes and its end, for the tests and the
	// benchmark, which walk folders of their own: Thread is PrepareRun, the
	// walk of every ticked volume, FinishRun and the wait for the window.
	void PrepareRun();
	void FinishRun();

	// Takes the window's lock to change a view: at once on the window's own
	// thread (which holds it already), else as the worker's ThreadLock.
	bool LockForChange();
	void UnlockForChange();

	// For the window, the tests and the benchmark.
	CListView* List() const { return mList; }
	BButton* Button() const { return mButton; }
	BTextView* InfoView() const { return mInfoView; }
	const BList* VolumeList() const { return &mVolumeList; }
	int32 Folders() const { return mFolders.load(); }
	int32 Files() const { return mFiles.load(); }
	int32 Identified() const { return mIdentified.load(); }
	int32 Findings() const { return mFindings.load(); }
	int32 Converted() const { return mConverted.load(); }

	CMediaTypeList* mMediaTypes;
	BButton* mButton;
	CBusyBar* mBusyBar;
	CListView* mList;
	BTextView* mInfoView;
	BCheckBox* mAutoConversion;
	BCheckBox* mAutoIdentify;
	BCheckBox* mCheckSignatures;
	BCheckBox* mCheckSupported;
	BCheckBox* mCheckCase;
	BView* mVolumeView;
	BScrollView* mVolumeScroll;
	BList mVolumeList;
	BList mConvFrom;
	BList mConvTo;
	bool mDoIdentify;
	bool mDoSignatures;
	bool mDoSupported;
	bool mDoConversion;
	std::atomic<int32> mFolders;
	std::atomic<int32> mFiles;
	std::atomic<int32> mIdentified;
	std::atomic<int32> mFindings;
	std::atomic<int32> mConverted;

private:
	// The next box to walk, read under mVolumeLock (the window thread may add
	// or remove boxes while the scan reads the list); null when none is left.
	CVolumeItem* NextVolume(std::set<CVolumeItem*>* visited);
	void CheckVolume(CVolumeItem* item);
	// A file of the walk; folder is its open folder, or null to open it by path.
	void CheckFile(const BDirectory* folder, const BEntry* entry);
	void DeleteRetiredVolumes();
	// The five option boxes, in the order they are stored.
	std::array<BCheckBox*, 5> Options() const;
	void ReleaseIcons();
	// One icon per picture source and type for the run (shared with the list).
	std::shared_ptr<BBitmap> CachedIcon(char source, const char* type, BNodeInfo* info,
		BAppFileInfo* appInfo);

	std::mutex mVolumeLock;
	// Boxes of volumes unmounted during a run: off screen, deleted when the
	// page turns idle, so a scan that holds one still holds a live box.
	BList mRetiredVolumes;
	std::map<std::string, std::shared_ptr<BBitmap>> mIconCache;
};
