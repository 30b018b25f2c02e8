#pragma once
// Replaces a file whole: the new content goes into a file of its own in the
// same folder and takes the name only on Commit, so the name always holds a
// whole file, the old one or the new one, whenever the process dies.
//
// The new file has no name while it is written (O_TMPFILE) where the file
// system allows; elsewhere it is ".NAME.tmp.PID.N", and such files left by
// processes that have ended are removed whenever the folder is written again.
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/support/BDataIO.h"
#include "platform/support/SupportDefs.h"

class BDirectory;

class ReplaceFile : public BDataIO {
public:
	// How many kept-aside copies of damaged files a name keeps, the newest.
	static constexpr int32 KEPT_ASIDE = 5;

	ReplaceFile() = default;
	// Cancels what was not committed.
	~ReplaceFile() override;

	// Starts the new content of the file name in the folder, or of a path.
	status_t Open(const BDirectory* dir, const char* name);
	status_t Open(const char* path);

	ssize_t Write(const void* buffer, size_t size) override;
	// The new content is written only.
	ssize_t Read(void* buffer, size_t size) override;

	// On Commit, keep the file the name holds now beside it as NAME+suffix
	// (then NAME+suffix.1, .2, ...); only the newest KEPT_ASIDE such copies stay.
	void KeepOldAside(const char* suffix) { mAsideSuffix = suffix; }
	// The name of the copy the last Commit kept aside; empty when it kept none.
	const std::string& KeptAside() const { return mKeptAside; }
	// The new file, and the copy kept aside, readable and writable by the
	// owner alone (for files that hold a secret); before Open.
	void SetPrivate(bool secret) { mMode = secret ? 0600 : 0666; }

	// Makes the new content lasting and gives it the name: B_OK, or an error
	// with the old file where it was and the new content gone.
	status_t Commit();
	// Drops the new content; the old file stays.
	void Cancel();

	// Whether new files may be nameless where the file system allows; tests
	// turn it off to take the path of file systems without O_TMPFILE.
	static void SetUnnamedAllowed(bool allowed);

private:
	status_t OpenIn(const std::string& folder, const std::string& name);
	status_t CreateNamed();
	// Gives the nameless file a temporary name, which Commit renames.
	status_t NameUnnamed();
	status_t KeepAside();
	status_t CopyOld(const std::string& aside);
	void PruneAside(size_t keep);
	void RemoveStaleTemps();
	bool IsTempName(const std::string& entry, int* pid) const;
	std::string TempPrefix() const;
	void Close();

	int mFolder = -1;
	int mFile = -1;
	std::string mName;
	std::string mTempName;
	std::string mAsideSuffix;
	std::string mKeptAside;
	mode_t mMode = 0666;
	status_t mStatus = B_NO_INIT;
};
