#include "checker/CScan.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "checker/CFindingSink.h"
#include "platform/app/BMessage.h"
#include "platform/storage/BAppFileInfo.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BFile.h"
#include "platform/storage/BNode.h"
#include "platform/storage/BNodeInfo.h"
#include "platform/storage/BPath.h"
#include "platform/storage/Mime.h"
#include "registry/CMediaTypeList.h"

namespace {

const char* Plural(int32 count)
{
	return count == 1 ? "" : "s";
}

// Executables are recognised by this many leading characters of their type.
const size_t APP_TYPE_PREFIX = 28;

// Folders kept open at once; a deeper walk reads the rest of its shallowest
// open folder into memory and closes it, so no depth runs out of descriptors.
const size_t MAX_OPEN_FOLDERS = 128;

// One folder of the walk. It is listed from the open folder; once the walk
// has gone too deep to keep it open, the rest of its listing is read ahead
// and the folder closed, and it is opened again (without its listing) when
// the walk comes back to it.
struct Level {
	std::string name;
	std::unique_ptr<BDirectory> folder;
	bool listing = true;
	std::vector<BEntry> rest;
	size_t next = 0;

	bool Next(BEntry* entry)
	{
		if (listing)
			return folder->GetNextEntry(entry, false) == B_OK;
		if (next >= rest.size())
			return false;
		*entry = rest[next++];
		return true;
	}

	void Spill()
	{
		BEntry entry;
		while (listing && folder->GetNextEntry(&entry, false) == B_OK)
			rest.push_back(entry);
		listing = false;
		folder.reset();
	}
};

}

CScan::CScan(CMediaTypeList* types, CFindingSink* sink, const std::atomic<bool>* go)
	:
	mMediaTypes(types),
	mSink(sink),
	mGo(go)
{
}

void CScan::StartRun(const CScanOptions& options)
{
	mFolders = 0;
	mFiles = 0;
	mIdentified = 0;
	mFindings = 0;
	mConverted = 0;
	mOptions = options;
}

void CScan::AddRule(const char* from, const char* to)
{
	mRules.emplace_back(from, to);
}

void CScan::ClearRules()
{
	mRules.clear();
}

void CScan::FinishRun()
{
	ClearRules();
}

// Depth first and pre-order, as a recursion would walk, but with a stack of
// its own, so no nesting depth can overflow the thread's stack. Folders and
// files are opened by name inside their open folder: shorter look-ups, and no
// limit on the length of the whole path.
void CScan::CheckDir(const BEntry* start)
{
	std::vector<Level> levels;
	size_t firstOpen = 0;
	auto keepOpen = [&](std::unique_ptr<BDirectory> directory) {
		if (levels.size() - firstOpen >= MAX_OPEN_FOLDERS)
			levels[firstOpen++].Spill();
		return directory;
	};
	// A closed folder is found again name by name from the start.
	auto reopen = [&]() {
		std::unique_ptr<BDirectory> folder(new BDirectory);
		if (folder->SetTo(start) != B_OK)
			return;
		for (size_t i = 1; i < levels.size(); i++) {
			std::unique_ptr<BDirectory> inner(new BDirectory);
			if (inner->SetTo(folder.get(), levels[i].name.c_str()) != B_OK)
				return;
			folder.swap(inner);
		}
		firstOpen = levels.size() - 1;
		levels.back().folder = keepOpen(std::move(folder));
	};
	auto enter = [&](const BEntry* entry) {
		mMediaTypes->SetCaseSensitive(mOptions.caseSensitive);
		if (!Go())
			return;
		std::unique_ptr<BDirectory> folder(new BDirectory);
		BDirectory* parent = levels.empty() ? nullptr : levels.back().folder.get();
		status_t status = parent != nullptr ? folder->SetTo(parent, entry->Name())
			: folder->SetTo(entry);
		if (status != B_OK || folder->Rewind() != B_OK)
			return;
		folder = keepOpen(std::move(folder));
		Entered(entry);
		levels.emplace_back();
		levels.back().name = entry->Name();
		levels.back().folder = std::move(folder);
	};

	enter(start);
	BEntry entry;
	while (!levels.empty()) {
		if (!Go() || !levels.back().Next(&entry)) {
			levels.pop_back();
			if (firstOpen > levels.size())
				firstOpen = levels.size();
			continue;
		}
		if (levels.back().folder == nullptr)
			reopen();
		if (entry.IsDirectory()) {
			mFolders++;
			enter(&entry);
		} else if (entry.IsFile())
			CheckFile(levels.back().folder.get(), &entry);
	}
}

void CScan::CheckFile(const BDirectory* folder, const BEntry* entry)
{
	char type[B_MIME_TYPE_LENGTH];
	BNode node;
	BNodeInfo info;
	BPath path;
	status_t opened = folder != nullptr ? node.SetTo(folder, entry->Name()) : node.SetTo(entry);
	if (opened != B_OK || info.SetTo(&node) != B_OK || info.GetType(type) != B_OK
		|| entry->GetPath(&path) != B_OK)
		return;
	mFiles++;
	Check_Missing(type, path.Path(), &info);
	Check_Mime(type, path.Path(), &info);
	if (std::strncmp(type, B_APP_MIME_TYPE, APP_TYPE_PREFIX) != 0)
		return;

	BFile file;
	BAppFileInfo appInfo;
	opened = folder != nullptr ? file.SetTo(folder, entry->Name(), B_READ_ONLY)
		: file.SetTo(entry, B_READ_ONLY);
	if (opened != B_OK || appInfo.SetTo(&file) != B_OK)
		return;
	Check_Signature(type, path.Path(), &info, &appInfo);
	Check_Supported(path.Path(), &info, &appInfo);
}

void CScan::Check_Missing(char* type, const char* path, BNodeInfo* info)
{
	if (type[0] != '\0')
		return;
	if (mOptions.identify) {
		update_mime_info(path, 0, 1, 1);
		info->GetType(type);
		if (type[0] != '\0') {
			mIdentified++;
			return;
		}
	}
	std::strcpy(type, CFinding::MISSING_TYPE);
}

void CScan::Check_Mime(char* type, const char* path, BNodeInfo* info)
{
	if (mMediaTypes->IsInvalid(type) == 0)
		return;
	char before[B_MIME_TYPE_LENGTH];
	const char* convertedFrom = nullptr;
	if (const char* target = Check_Convert(type)) {
		std::strcpy(before, type);
		if (Convert(type, target, info)) {
			mConverted++;
			if (mMediaTypes->IsInvalid(type) == 0)
				return;
			convertedFrom = before;
		} else
			std::strcpy(type, before);
	}
	FoundError({CFinding::eFile, type, path, convertedFrom, info, nullptr});
}

// A conversion counts only when the file carries the new type afterwards: on
// a read-only volume or without the right to write, the file keeps its type
// and is reported under it.
bool CScan::Convert(char* type, const char* target, BNodeInfo* info)
{
	return info->SetType(target) == B_OK && info->GetType(type) == B_OK
		&& std::strcmp(type, target) == 0;
}

const char* CScan::Check_Convert(const char* type) const
{
	if (!mOptions.conversion)
		return nullptr;
	for (const auto& rule : mRules) {
		if (rule.first == type)
			return rule.second.c_str();
	}
	return nullptr;
}

void CScan::Check_Signature(char* type, const char* path, BNodeInfo* info,
	BAppFileInfo* appInfo)
{
	if (!mOptions.signatures)
		return;
	if (appInfo->GetSignature(type) != B_OK || type[0] == '\0'
		|| mMediaTypes->IsInvalid(type) == 0)
		return;
	FoundError({CFinding::eApplSignature, type, path, nullptr, info, appInfo});
}

void CScan::Check_Supported(const char* path, BNodeInfo* info, BAppFileInfo* appInfo)
{
	BMessage types;
	if (!mOptions.supported || appInfo->GetSupportedTypes(&types) != B_OK)
		return;
	const char* type;
	for (int32 i = 0; types.FindString("types", i, &type) == B_OK; i++) {
		if (mMediaTypes->IsInvalid(type) != 0)
			FoundError({CFinding::eApplSupportedType, type, path, nullptr, info, appInfo});
	}
}

// The count follows the sink: a stop between the test and the filing adds neither.
void CScan::FoundError(const CFinding& finding)
{
	if (Go() && mSink->Found(finding))
		mFindings++;
}

void CScan::Entered(const BEntry* folder)
{
	BPath path;
	if (!mTrackFolders || folder->GetPath(&path) != B_OK)
		return;
	std::lock_guard<std::mutex> guard(mFolderLock);
	mCurrentFolder = path.Path();
}

std::string CScan::CurrentFolder() const
{
	std::lock_guard<std::mutex> guard(mFolderLock);
	return mCurrentFolder;
}

void CScan::StatusText(char* buffer, size_t size, int32 typeCount, int32 findings,
	int32 converted, int32 identified, int32 files, int32 folders)
{
	if (size == 0)
		return;
	buffer[0] = '\0';
	if (files == 0)
		return;
	size_t used = 0;
	auto append = [&](int written) {
		if (written > 0)
			used += size_t(written);
		if (used >= size)
			used = size - 1;
	};
	if (typeCount > 0)
		append(std::snprintf(buffer + used, size - used, " Found %li wrong MIME type%s in %li file%s\n",
			long(typeCount), Plural(typeCount), long(findings), Plural(findings)));
	if (converted > 0)
		append(std::snprintf(buffer + used, size - used, " Converted %li MIME type%s%s",
			long(converted), Plural(converted), identified > 0 ? ";  " : "\n"));
	if (identified > 0)
		append(std::snprintf(buffer + used, size - used, " Identified %li MIME type%s\n",
			long(identified), Plural(identified)));
	append(std::snprintf(buffer + used, size - used, " Tested %li file%s in %li folder%s",
		long(files), Plural(files), long(folders), Plural(folders)));
}
