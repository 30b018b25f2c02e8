#pragma once
// The base of the window's pages: the interface through which the window
// saves a page's settings, copies its list, collapses or expands it and asks
// about it, and the start and stop of the page's one run of work (a scan, an
// update), which has threads of its own: the page holds none.
#include <functional>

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

	// Refreshes the status from the counters.
	void Pulse() override;

	// The smallest bounds (width and height, right − left and bottom − top)
	// at which no two of the page's views cover each other and each shows
	// whole; the window keeps its pages at least this large.
	virtual void GetMinimumSize(float* width, float* height) const;

	CTab* Tab() const { return mTab; }

	// Window thread, with the semaphore held and no work going: starts the
	// page's work (StartWork), its threads named name. When it cannot start,
	// the page stays idle, says so in its status line and the result is an
	// error (else B_OK).
	status_t ThreadStart(const char* name);
	// Window thread, with the semaphore held and the work going: stops the
	// work (StopWork), which waits for its threads, and gives its result.
	int32 ThreadStop();
	bool ThreadRuns() const { return mRunning; }
	// What the work calls on its own thread when it has ended by itself: it
	// posts code to the window, whose handling stops the run as a click does.
	// A run's work never waits for the window thread, and never takes its lock.
	std::function<void()> EndNotice(uint32 code);
	// Also fails, dropping the request, for a toggle left over from a run
	// that already ended (the work's notice after a click stopped it, or a
	// click made while it ran after its notice ended it): a stop and a
	// work's end that cross start nothing.
	bool ThreadAquire();
	void ThreadRelease();

	// Puts the whole text of the view on the clipboard as "text/plain".
	void ToClipboard(BTextView* text);
	// The same for text the page has gathered: it goes through a text view
	// that is never shown.
	void ToClipboard(const char* text, int32 length);

protected:
	// The page's work, on threads of its own: started with its threads'
	// name (false when it cannot start), and stopped, waiting for its
	// threads, with its result. A page without work never starts.
	virtual bool StartWork(const char* name);
	virtual int32 StopWork();

	// The width the page needs so that a view that keeps its place from the
	// left edge stays gap pixels left of one that keeps its place from the
	// right edge.
	float WidthBetween(const BView* left, const BView* right, float gap) const;
	// The height the page needs so that a list following every edge keeps
	// rows rows (and its frame and scroll bar) above the views below it,
	// which begin at below's top.
	float HeightAbove(float below, int32 rows) const;

	// A page whose work's notices go to a looper other than the main window
	// (a test's stand-in for it); mWin stays null.
	CTabBase(BRect frame, BLooper* target, const char* name);

	CTab* mTab;
	CPageWindow* mWin;
	sem_id mSem;

private:
	// The toggle being handled is left over from a run that has ended.
	bool IsStaleToggle() const;

	// The looper the work's end notice goes to: the main window.
	BLooper* mTarget;
	bool mRunning = false;
	// Counts the runs, so a run's end notice can be told from a later one's.
	int32 mRun = 0;
	// When the last run was joined.
	bigtime_t mJoinedAt = 0;
};
