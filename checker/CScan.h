#pragma once
// The scan: walks folders depth first and checks every regular file's type,
// an application's signature and supported types against the registered
// list, identifies untyped files and rewrites illegal types by the conversion
// rules, as the run's options say. Every finding goes to a sink; the scan
// needs no view, window or display, so the checker page and the command line
// run the same code.
//
// A run: StartRun, AddRule for each rule, CheckDir for each volume or folder,
// FinishRun. The counters are the run's and keep their values after it. The
// options and rules are fixed for the run, and CheckDir keeps its walk to
// itself, so folders may be walked side by side.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "checker/CFinding.h"
#include "checker/CScanOptions.h"
#include "platform/support/SupportDefs.h"

class BAppFileInfo;
class BDirectory;
class BEntry;
class BNodeInfo;
class CFindingSink;
class CMediaTypeList;

class CScan {
public:
	// go, when given, is the run's go flag: the walk ends at the next entry
	// once it is down, and findings met after that are dropped.
	CScan(CMediaTypeList* types, CFindingSink* sink, const std::atomic<bool>* go = nullptr);

	void SetMediaTypes(CMediaTypeList* types) { mMediaTypes = types; }
	CMediaTypeList* MediaTypes() const { return mMediaTypes; }

	// Zeroes the counters and fixes the options.
	void StartRun(const CScanOptions& options);
	// Appends a rule; the first rule of a source wins.
	void AddRule(const char* from, const char* to);
	void ClearRules();
	void FinishRun();

	// Depth first and pre-order; the folder itself is not counted.
	void CheckDir(const BEntry* folder);

	int32 Folders() const { return mFolders.load(); }
	int32 Files() const { return mFiles.load(); }
	int32 Identified() const { return mIdentified.load(); }
	int32 Findings() const { return mFindings.load(); }
	int32 Converted() const { return mConverted.load(); }

	// Keeps the path of the folder the walk is in, for a progress line.
	void TrackFolders() { mTrackFolders = true; }
	std::string CurrentFolder() const;

	// The status text of a run with these counts, as the checker page and the
	// command line show it.
	static void StatusText(char* buffer, size_t size, int32 typeCount, int32 findings,
		int32 converted, int32 identified, int32 files, int32 folders);

private:
	bool Go() const { return mGo == nullptr || mGo->load(); }
	// A file of the walk; folder is its open folder, or null to open it by path.
	void CheckFile(const BDirectory* folder, const BEntry* entry);

	void Check_Missing(char* type, const char* path, BNodeInfo* info);
	void Check_Mime(char* type, const char* path, BNodeInfo* info);
	void Check_Signature(char* type, const char* path, BNodeInfo* info, BAppFileInfo* appInfo);
	void Check_Supported(const char* path, BNodeInfo* info, BAppFileInfo* appInfo);
	// The target of the first rule whose source is exactly type; null when
	// conversion is off or no rule matches.
	const char* Check_Convert(const char* type) const;
	// Writes the rule's target and reads the type back into type; true when
	// the file now carries the target.
	bool Convert(char* type, const char* target, BNodeInfo* info);
	void FoundError(const CFinding& finding);
	void Entered(const BEntry* folder);

	CMediaTypeList* mMediaTypes;
	CFindingSink* mSink;
	const std::atomic<bool>* mGo;
	CScanOptions mOptions;
	std::vector<std::pair<std::string, std::string>> mRules;
	std::atomic<int32> mFolders{0};
	std::atomic<int32> mFiles{0};
	std::atomic<int32> mIdentified{0};
	std::atomic<int32> mFindings{0};
	std::atomic<int32> mConverted{0};
	bool mTrackFolders = false;
	mutable std::mutex mFolderLock;
	std::string mCurrentFolder;
};
