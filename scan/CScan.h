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
// options and rules are fixed for the run. CheckDir walks with as many threads
// as the options say: they share the folders out, and the counts and the
// findings are the same as one thread's (the sink then gets batches from
// several threads at once; each thread's in the order it met them).
#include <sys/types.h>

#include <atomic>
#include <map>
#include <set>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/support/SupportDefs.h"
#include "scan/CFinding.h"
#include "scan/CScanOptions.h"
#include "scan/CWalkPool.h"

class BDirectory;
class BEntry;
class CFindingSink;
class CMediaTypeList;
class CScanFile;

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
	// A path the user names: a folder is walked (CheckDir), a regular file
	// checked as the walk would check it.
	void CheckPath(const BEntry* entry);
	// A path of a list another tool chose (find -print0): a regular file is
	// checked as the walk would check it, a folder only counted, since the
	// list names what lies in it on its own. A path that cannot be reached
	// is unreadable, as in the walk; one that is gone is passed over.
	void CheckListed(const char* path);
	// The name of a volume the run checked that was unmounted before its end
	// (as FinishRun found it); empty when none.
	std::string GoneVolume() const;
	// One file, checked as the walk checks a regular file it meets; anything
	// else (a folder, a link, a name that is gone) is passed over. Its
	// findings reach the sink before it returns.
	void CheckOne(const BEntry* file);

	int32 Folders() const { return mFolders.load(); }
	int32 Files() const { return mFiles.load(); }
	int32 Identified() const { return mIdentified.load(); }
	int32 Findings() const { return mFindings.load(); }
	int32 Converted() const { return mConverted.load(); }

	// Keeps the path of the folder the walk is in, for a progress line.
	void TrackFolders() { mTrackFolders = true; }
	std::string CurrentFolder() const;

	// What a run's status text tells, each count of what its line names.
	struct TStatus {
		int32 wrongTypes = 0;      // distinct wrong types (the sink's groups of them)
		int32 wrongFiles = 0;      // files with a wrong type, signature or supported type
		int32 parameterTypes = 0;  // distinct values with parameters
		int32 parameterFiles = 0;
		int32 untyped = 0;         // files without a type, when reported
		int32 unreadable = 0;      // files and folders that could not be read
		int32 unwritable = 0;      // files whose type could not be written
		int32 converted = 0;
		int32 identified = 0;
		int32 files = 0;
		int32 folders = 0;
	};
	// The run's status so far, given how many groups its findings fill in the
	// sink (the page's list, check's text): the wrong types are those groups
	// less the ones of the other kinds.
	TStatus Status(int32 groups) const;
	// The status text, as the checker page and the command line show it:
	// nothing while no file was tested and nothing found; each line begins
	// with lead (the page's " ").
	static std::string StatusText(const TStatus& status, const char* lead);

private:
	// What one walking thread keeps to itself (defined with the walk).
	struct Walker;

	bool Go() const { return mGo == nullptr || mGo->load(); }
	// One thread of the walk: the folder it starts with (or none), then the
	// folders it takes from the pool, until there are none.
	void Walk(CWalkPool* pool, const BEntry* first);
	// Depth first from start, alone; with several threads, the folders met
	// are handed to the pool.
	void WalkTree(CWalkPool::Folder* start, CWalkPool* pool, Walker* walker);
	// One file on its own, by its path (CheckOne), unless a stop was asked for.
	void CheckAlone(const BEntry* entry);
	// Keeps the volume of a path the run checks, with its name.
	void Remember(const BEntry* entry);
	void Remember(dev_t device);
	// A file of the walk; folder is its open folder, or null to reach it by path.
	void CheckFile(const BDirectory* folder, const BEntry* entry, Walker* walker);

	void Check_Missing(char* type, CScanFile* file, Walker* walker);
	void Check_Mime(char* type, CScanFile* file, Walker* walker);
	void Check_Signature(char* type, CScanFile* file, Walker* walker);
	void Check_Supported(CScanFile* file, Walker* walker);
	// A legal type against the definite type the file's bytes show, when
	// the options ask for it; an empty file is not judged, one whose bytes
	// cannot be read is unreadable.
	void Check_Content(const char* type, CScanFile* file, Walker* walker);
	// Whether the value is a legal type with well-formed parameters; gives the two.
	bool HasParameters(const char* value, std::string* bare, std::string* parameters) const;
	// Rewrites the value to the bare type (its charset to the charset
	// attribute); true when the file carries it afterwards. A write that
	// fails is a finding.
	bool DropParameters(char* type, const std::string& bare, const std::string& parameters,
		CScanFile* file, Walker* walker);
	// A rewrite that holds: counted and told to the sink.
	void Converted(const char* from, const char* type, CScanFile* file);
	// What the run wrote, to the sink (not after a stop).
	void Changed(const CFinding& change);
	// A finding of what could not be read, unless it is gone.
	void Unreadable(const char* path, status_t status, Walker* walker);
	// A finding of the kind (what could not be read or written) with the
	// status's reason, unless the status is a success or the path is gone.
	void Failed(CFinding::eKind kind, const char* path, status_t status, Walker* walker);
	// The target of the first rule whose source is exactly type, else
	// (without the case mode) of the first whose source differs in letter
	// case alone; null when conversion is off or no rule matches.
	const char* Check_Convert(const char* type) const;
	// Writes the rule's target and reads the type back into type: B_OK when
	// the file now carries the target, else why not (B_ERROR: it read back
	// otherwise).
	status_t Convert(char* type, const char* target, CScanFile* file);
	// IsInvalid of the registered list, the thread's last answers kept: files
	// side by side mostly carry the same type.
	int Invalid(const char* type, Walker* walker);
	// The finding's executable mark, when the options ask for it.
	bool Executable(const CScanFile* file) const;
	void FoundError(const CFinding& finding, Walker* walker);
	void Entered(const BEntry* folder);
	// The batch to the sink, counted as the sink takes it; dropped after a stop.
	void Hand(Walker* walker);
	// Adds the thread's files and folders to the run's counters.
	void Tally(Walker* walker);
	// What the status counts by files, a line each.
	enum TCounted {
		COUNT_WRONG,
		COUNT_PARAMETERS,
		COUNT_UNTYPED,
		COUNT_UNREADABLE,
		COUNT_UNWRITABLE,
		COUNTED
	};
	static TCounted CountedAs(CFinding::eKind kind);
	// Counts the files of findings the sink took, and the distinct values with
	// parameters.
	void CountFiles(const CFinding* findings, int32 count);

	CMediaTypeList* mMediaTypes;
	CFindingSink* mSink;
	const std::atomic<bool>* mGo;
	CScanOptions mOptions;
	std::vector<std::pair<std::string, std::string>> mRules;
	// The mount points of the system when the run began: a walk stays on the
	// volume it was given and never enters another one mounted inside it.
	std::unordered_set<std::string> mMountPoints;
	std::atomic<int32> mFolders{0};
	std::atomic<int32> mFiles{0};
	std::atomic<int32> mIdentified{0};
	std::atomic<int32> mFindings{0};
	std::atomic<int32> mConverted{0};
	std::atomic<int32> mCounted[COUNTED] = {};
	mutable std::mutex mCountLock;
	std::set<std::string> mParameterValues;
	bool mTrackFolders = false;
	mutable std::mutex mFolderLock;
	// The volumes the run checked, by device, with their names; the one
	// gone at the end.
	mutable std::mutex mVolumeLock;
	std::map<dev_t, std::string> mVolumes;
	std::string mGoneVolume;
	std::string mCurrentFolder;
};
