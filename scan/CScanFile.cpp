/*
 * Answers questions about one file, reaching it by name inside its open folder when there is one
 * and by its own path otherwise. Each of the two opens is tried once and its result kept.
 */
#include "scan/CScanFile.h"

#include <sys/stat.h>

#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/ContentType.h"

CScanFile::CScanFile(const BDirectory* folder, const BEntry* entry)
	: mFolder(folder), mEntry(entry)
{
}

status_t CScanFile::ReadType(char* type) const
{
	return BNodeInfo::GetTypeOf(mFolder, mEntry, type);
}

status_t CScanFile::ReadContentType(std::string* type, bool* byWords,
	const char* tryFirst) const
{
	return ContentType::Detect(mFolder, mEntry, type, nullptr, byWords, tryFirst);
}

const char* CScanFile::Path() const
{
	return mEntry->Path();
}

bool CScanFile::IsExecutable() const
{
	struct stat st;
	status_t status = mFolder != nullptr ? mFolder->GetStatFor(mEntry->Name(), &st)
		: mEntry->GetStat(&st);
	// The status comes first because st is not filled when the call fails; mode 0755 gives true,
	// 0644 false.
	return status == B_OK && (st.st_mode & S_IXUSR) != 0;
}

BNodeInfo* CScanFile::Info()
{
	// The node is made before the open is tried, so a failure is not retried: later calls give
	// null again and InfoStatus keeps the reason.
	if (!mNode) {
		mNode.emplace();
		status_t opened = mFolder != nullptr ? mNode->SetTo(mFolder, mEntry->Name())
			: mNode->SetTo(mEntry);
		if (opened == B_OK)
			mInfo.SetTo(&*mNode);
	}
	return mInfo.InitCheck() == B_OK ? &mInfo : nullptr;
}

BAppFileInfo* CScanFile::AppInfo()
{
	if (!mFile) {
		mFile.emplace();
		status_t opened = mFolder != nullptr
			? mFile->SetTo(mFolder, mEntry->Name(), B_READ_ONLY)
			: mFile->SetTo(mEntry, B_READ_ONLY);
		if (opened == B_OK)
			mAppInfo.SetTo(&*mFile);
	}
	return mAppInfo.InitCheck() == B_OK ? &mAppInfo : nullptr;
}
