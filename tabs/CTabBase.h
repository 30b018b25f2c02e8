#pragma once
// The base of the window's pages: the interface through which the window
// saves a page's settings, copies its list, collapses or expands it and asks
// about it, and the page's one worker thread with its start, stop and join.
#include <atomic>

#include "platform/interface/BView.h"
#include "platform/kernel/OS.h"
#include "platform/support/SupportDefs.h"

class BLooper;
class BTextView;
class CPageWindow;
class CTab;

class CTabBase : public BView {
public:
	// Which rows a page copies to the clipboard.
	enum TCpyWhat {
		CPY_ALL = 0,        // every row, also those under collapsed rows
		CPY_SELECTED = 1,   // the selected row or rows
		CPY_DISPLAYED = 2   // the rows the list shows now
	};

	CTabBase(BRect frame, CPageWindow* win, const char* name);
	~CTabBase() override;

	virtual void PutPrefs() = 0;
	virtual void ToClipboard(TCpyWhat what) = 0;
	virtual bool ListIsEmpty() = 0;
	virtual bool ListIsOutline() = 0;
	virtual bool ListIsSelected() = 0;
	// Shows text in the page's status line; null composes it from the counters.
	virtual void ShowState(const char* text);
	virtual void CollapseExpand(bool collapse);
	virtual void SetLabel(const char* label);
	// The worker's body; its result is the thread's exit value.
	virtual int32 Thread();

	// Refreshes the status from the counters.
	void Pulse() override;

	// The smallest bounds (width and height, right − left and bottom − top)
	// at which no two of the page's views cover each other and each shows
	// whole; the window keeps its pages at least this large.
	virtual void GetMinimumSize(float* width, float* height) const;

	CTab* Tab() const { return mTab; }

	// Window thread, with the semaphore held and no worker alive. When the
	// thread cannot be made, the page stays idle, says so in its status line
	// and the result is the error (else B_OK).
	status_t ThreadStart(const char* name);
	// Window thread, with the semaphore held and a worker alive: stops the
	// worker, joins it and gives its exit value.
	int32 ThreadStop();
	bool ThreadRuns() const { return mThread >= 0; }
	bool ThreadGo() const { return mGo.load(); }
	// The worker's last call: hands its join to the window thread by posting
	// code, and returns once the window has asked it to stop. Always 0.
	int32 ThreadWait(uint32 code);
	// Also fails, dropping the request, for a toggle left over from a run
	// that already ended (the worker's notice after a click stopped it, or a
	// click made while it ran after its notice ended it): a stop and a
	// worker's end that cross start nothing.
	bool ThreadAquire();
	void ThreadRelease();
	static int32 ThreadEntry(void* page);

	// The worker's way to take the window's lock: true with the lock held
	// (release it with ThreadUnlock), false, without the lock, as soon as the
	// go flag is down. So a stop never waits for a worker that waits for the
	// lock.
	bool ThreadLock();
	void ThreadUnlock();

	// Puts the whole text of the view on the clipboard as "text/plain".
	void ToClipboard(BTextView* text);
	// The same for text the page has gathered: it goes through a text view
	// that is never shown.
	void ToClipboard(const char* text, int32 length);

protected:
	// Makes the worker thread (suspended); a negative result is the error.
	virtual thread_id SpawnThread(const char* name);

	// The width the page needs so that a view that keeps its place from the
	// left edge stays gap pixels left of one that keeps its place from the
	// right edge.
	float WidthBetween(const BView* left, const BView* right, float gap) const;
	// The height the page needs so that a list following every edge keeps
	// rows rows (and its frame and scroll bar) above the views below it,
	// which begin at below's top.
	float HeightAbove(float below, int32 rows) const;

	// A page whose worker's notices and lock are those of a looper other than
	// the main window (a test's stand-in for it); mWin stays null.
	CTabBase(BRect frame, BLooper* target, const char* name);

	CTab* mTab;
	CPageWindow* mWin;
	thread_id mThread;
	sem_id mSem;
	std::atomic<bool> mGo;

private:
	// The toggle being handled is left over from a run that has ended.
	bool IsStaleToggle() const;

	// The looper the worker posts to and locks: the main window.
	BLooper* mTarget;
	// Released by a stop, so that a finished worker waiting to be joined
	// wakes at once instead of at its next look at the go flag.
	sem_id mStopped;
	// Counts the runs, so a run's end notice can be told from a later one's.
	std::atomic<int32> mRun{0};
	// When the last run was joined.
	bigtime_t mJoinedAt = 0;
};
