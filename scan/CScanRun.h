#pragma once
// One run of the scan on a thread of its own: the walk, its threads, its stop
// flag and its options, all handed in by whoever makes it (the checker page,
// "typewarden check"). The caller fills the options and the rules, names the
// folders (a list, or a source asked for one folder after another), starts
// the run and stops it; the findings go to the sink on the walking threads.
//
//   CScanRun run(&types, &sink, options, rules);
//   run.SetFolders({folder});
//   run.SetOnEnd([] { ... });  // on the run's thread, when it ends by itself
//   run.Start();
//   ...
//   run.Stop();                // or Wait() to let it end by itself
//
// The counters (Scan()) are the run's and keep their values after it.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/CWorker.h"
#include "platform/storage/BEntry.h"
#include "scan/CScan.h"
#include "scan/CScanOptions.h"

class CFindingSink;
class CMediaTypeList;

class CScanRun {
public:
	// Conversion rules, source and target; the first rule of a source wins.
	typedef std::vector<std::pair<std::string, std::string>> TRules;
	// Gives the next folder to walk; false when none is left. Asked on the
	// run's thread, before each folder and once after the last, never after
	// a stop.
	typedef std::function<bool(BEntry* folder)> TNextFolder;
	// Gives the next path of a list another tool chose; false when none is
	// left. Asked as TNextFolder is.
	typedef std::function<bool(std::string* path)> TNextPath;

	CScanRun(CMediaTypeList* types, CFindingSink* sink, const CScanOptions& options,
		TRules rules = TRules());
	// Stops a run that still goes on.
	~CScanRun();
	CScanRun(const CScanRun&) = delete;
	CScanRun& operator=(const CScanRun&) = delete;

	void SetFolders(std::vector<BEntry> folders);
	void SetNextFolder(TNextFolder next);
	// In place of folders, a list another tool chose: each path is checked
	// alone (CScan::CheckListed), not walked.
	void SetListed(TNextPath next);
	// Called on the run's thread once every folder is walked; not after a stop.
	void SetOnEnd(std::function<void()> ended);
	// Keeps the folder the walk is in (Scan().CurrentFolder()), for a progress line.
	void TrackFolders() { mScan.TrackFolders(); }

	// Starts the run on its thread, whose priority its walking threads share;
	// false when no thread could be made.
	bool Start(const char* name = "Search", int32 priority = B_NORMAL_PRIORITY);
	// Asks the walk to stop and waits for its threads; what was found so far
	// has reached the sink. Nothing happens when the run is not going.
	void Stop();
	// Waits until the run ends by itself (woken as it ends), or stops it as
	// soon as go (when given) drops.
	void Wait(const std::atomic<bool>* go = nullptr);
	// Started and not yet stopped or waited for.
	bool Runs() const { return mWorker.Runs(); }
	// Not asked to stop.
	bool Go() const { return mWorker.Go(); }

	const CScan& Scan() const { return mScan; }

private:
	int32 Walk();

	CWorker mWorker;
	CScan mScan;
	TNextFolder mNext;
	std::function<void()> mEnded;
	std::atomic<bool> mDone{false};
	// Wakes Wait when the run ends.
	std::mutex mEndLock;
	std::condition_variable mEnd;
	TNextPath mListed;
};
