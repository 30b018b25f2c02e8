#pragma once
// The "Registered MIME Types" page: the registered list as an outline, the
// update from IANA on the "Get" worker, its status line and busy bar.
#include <atomic>
#include <memory>

#include "common/CWorker.h"
#include "platform/support/BString.h"
#include "tabs/CTabBase.h"

class BButton;
class BOutlineListView;
class BScrollView;
class BTextView;
class CBusyBar;
class CRegistryUpdate;
class CPageWindow;

class CTabRegistered : public CTabBase {
public:
	CTabRegistered(BRect frame, CPageWindow* win);
	~CTabRegistered() override;

	// Starts the update when none runs (unless stopOnly), or stops the
	// running one and reloads the list.
	void StartStop(bool stopOnly);
	// Empties the outline, reloads the registered list and shows it again.
	void Reload();
	// The outline's rows are made when the page is first shown (or its rows
	// asked about), so a page out of sight costs nothing at start.
	void AttachedToWindow() override;

	void GetMinimumSize(float* width, float* height) const override;
	void PutPrefs() override;
	void ToClipboard(TCpyWhat what) override;
	bool ListIsEmpty() override;
	bool ListIsOutline() override;
	bool ListIsSelected() override;
	void ShowState(const char* text) override;
	void CollapseExpand(bool collapse) override;

protected:
	bool StartWork(const char* name) override;
	int32 StopWork() override;

private:
	// What the tests look at: the outline and the controls
	// (tests/common/CTabRegisteredProbe.h).
	friend class CTabRegisteredProbe;

	void AddButtonAndBusyBar();
	void AddStatusLine();
	BScrollView* MakeOutline();
	void EmptyList();
	// The counts of the window's type list at once, its rows now when the page
	// is shown, else when it first is.
	void ShowList();
	void EnsureFilled();

	BButton* mButton = nullptr;
	CBusyBar* mBusyBar = nullptr;
	BTextView* mStatus = nullptr;
	BOutlineListView* mList = nullptr;
	long mLoadedTop = 0;
	long mLoadedSub = 0;
	// The outline holds the rows of the type list as last shown.
	bool mFilled = false;
	// Written by the worker, read by the window thread's pulse.
	std::atomic<int32> mFoundTop{0};
	std::atomic<int32> mFoundSub{0};
	// The running update, made on the window thread from the settings, so
	// the worker never reads the settings store.
	std::unique_ptr<CRegistryUpdate> mUpdate;
	// Where the list of the last run came from, after the counts.
	BString mSourceNote;
	// The thread the update runs on (last: it is stopped before the rest goes).
	CWorker mWorker;
};
