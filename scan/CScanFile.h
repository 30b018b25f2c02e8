#pragma once
// One regular file of the walk. Its type is read without opening it, in one
// system call; the file is opened only when a check needs more: a conversion
// writes its type, an application's signature and supported types are read.
#include <optional>
#include <string>

#include "platform/storage/BAppFileInfo.h"
#include "platform/storage/BFile.h"
#include "platform/storage/BNode.h"
#include "platform/storage/BNodeInfo.h"

class BDirectory;
class BEntry;

class CScanFile {
public:
	// folder is the entry's open folder, or null to reach the entry by its path.
	CScanFile(const BDirectory* folder, const BEntry* entry);

	// Into a buffer of B_MIME_TYPE_LENGTH bytes; empty when the file has none.
	status_t ReadType(char* type) const;
	const char* Path() const;
	// The definite type the file's first bytes show ("" for none), and
	// whether only words in its text show it (see ContentType::Detect), read
	// through one open inside its folder; tryFirst (may be null) is the type
	// whose own magic rules are tried first.
	status_t ReadContentType(std::string* type, bool* byWords, const char* tryFirst) const;
	// Whether the owner may run the file; false when it cannot be told.
	bool IsExecutable() const;
	// The file's node info, opened at the first call; null when it cannot be opened.
	BNodeInfo* Info();
	// The file opened read-only as an application; null when it cannot be opened.
	BAppFileInfo* AppInfo();
	// Why Info gave null.
	status_t InfoStatus() const { return mNode ? mNode->InitCheck() : B_NO_INIT; }
	// Why AppInfo gave null.
	status_t AppStatus() const { return mFile ? mFile->InitCheck() : B_NO_INIT; }

	CScanFile(const CScanFile&) = delete;
	CScanFile& operator=(const CScanFile&) = delete;

private:
	const BDirectory* mFolder;
	const BEntry* mEntry;
	// Made only when asked for: most files need neither.
	std::optional<BNode> mNode;
	BNodeInfo mInfo;
	std::optional<BFile> mFile;
	BAppFileInfo mAppInfo;
};
