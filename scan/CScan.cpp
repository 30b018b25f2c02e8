#include "scan/CScan.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/app/BMessage.h"
#include "platform/kernel/OS.h"
#include "platform/storage/BAppFileInfo.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BNodeInfo.h"
#include "platform/storage/BPath.h"
#include "platform/storage/BVolume.h"
#include "platform/storage/ContentType.h"
#include "platform/storage/Mime.h"
#include "platform/storage/MountTable.h"
#include "registry/CMediaTypeList.h"
#include "registry/CTypeValue.h"
#include "scan/CFindingBatch.h"
#include "scan/CFindingSink.h"
#include "scan/CScanFile.h"
#include "scan/CWalkPool.h"

namespace {

const char* Plural(int32 count)
{
	return count == 1 ? "" : "s";
}

// Where the desktop keeps a file's character set (freedesktop.org's common
// attributes: user.charset).
const char* const CHARSET_ATTR = "charset";

// Executables are recognised by this many leading characters of their type.
const size_t APP_TYPE_PREFIX = 28;

// Folders kept open at once by all threads of a walk; a deeper walk closes
// its shallowest open folder, so no depth runs out of descriptors.
const size_t MAX_OPEN_FOLDERS = 128;

// One folder of the walk, listed from the open folder. Once the walk has gone
// too deep to keep it open, the rest of its listing is read ahead, its files
// are checked at once with their findings held back, and the folder is
// closed; the held findings are handed on in their place when the walk comes
// back, so the findings keep the walk's order and the folder is never opened
// again.
struct Level {
	struct Ahead {
		BEntry entry;
		// The end of the entry's findings among the held ones.
		size_t heldEnd;
	};

	std::shared_ptr<BDirectory> folder;
	// Its path, for the finding when its listing breaks off.
	std::string path;
	// How the listing ended: B_ENTRY_NOT_FOUND at its end, else why it broke off.
	status_t ended = B_ENTRY_NOT_FOUND;
	// The folder, when lent with subfolders whose paths are too long to open.
	std::shared_ptr<const CWalkPool::Lent> lent;
	std::vector<Ahead> rest;
	CFindingBatch held;
	size_t next = 0;
	size_t handed = 0;

	bool Open() const { return folder != nullptr; }

	bool Next(BEntry* entry)
	{
		if (Open()) {
			const status_t status = folder->GetNextEntry(entry, false);
			if (status != B_OK)
				ended = status;
			return status == B_OK;
		}
		if (next >= rest.size())
			return false;
		*entry = rest[next++].entry;
		return true;
	}

	// The held findings of the file Next gave last.
	void HandHeld(CFindingBatch* batch)
	{
		size_t end = rest[next - 1].heldEnd;
		batch->AddFrom(held, handed, end);
		handed = end;
	}
};

// Files and folders a thread counts before it adds them to the run's
// counters: few enough for the status, which is redrawn four times a second,
// many enough that the threads do not take turns at the counters.
const int32 TALLY_EVERY = 256;

// Types whose verdicts a walking thread keeps; a new folder starts afresh, so
// a registered list loaded again counts from the next folder on.
const size_t KEPT_VERDICTS = 16;

// How much memory the allocator takes at a time while several threads walk:
// a million findings gathered by fifteen threads took it in twelve thousand
// steps of a few pages before.
const size_t MEMORY_STEP = 32 << 20;

}

struct CScan::Walker {
	CFindingBatch batch;
	// Where findings go: the batch, or a closing folder's held findings.
	CFindingBatch* found = &batch;
	int32 files = 0;
	int32 folders = 0;
	// The verdicts of the last types checked, in this folder: files side by
	// side carry few types, and the threads then seldom meet at the
	// registered list's lock, whose every taking moves a shared cache line.
	std::vector<std::pair<std::string, int>> verdicts;
	size_t nextVerdict = 0;
	// The content check's last verdict, and a buffer for the type the bytes show.
	std::string lastStored;
	std::string lastContent;
	bool lastByWords = false;
	int lastFits = -1;
	std::string content;
};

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
	for (std::atomic<int32>& counted : mCounted)
		counted = 0;
	{
		std::lock_guard<std::mutex> guard(mCountLock);
		mParameterValues.clear();
	}
	mOptions = options;
	const MountTable table;
	mMountPoints = std::unordered_set<std::string>(table.MountPoints().begin(),
		table.MountPoints().end());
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
	std::lock_guard<std::mutex> guard(mVolumeLock);
	mGoneVolume.clear();
	for (const auto& volume : mVolumes) {
		if (BVolume(volume.first).InitCheck() != B_OK) {
			mGoneVolume = volume.second;
			break;
		}
	}
	mVolumes.clear();
}

std::string CScan::GoneVolume() const
{
	std::lock_guard<std::mutex> guard(mVolumeLock);
	return mGoneVolume;
}

void CScan::Remember(const BEntry* entry)
{
	struct stat st;
	if (entry->GetStat(&st) == B_OK)
		Remember(st.st_dev);
}

void CScan::Remember(dev_t device)
{
	std::lock_guard<std::mutex> guard(mVolumeLock);
	if (mVolumes.count(device) > 0)
		return;
	BVolume volume(device);
	char name[B_FILE_NAME_LENGTH];
	if (volume.InitCheck() == B_OK && volume.GetName(name) == B_OK)
		mVolumes[device] = name;
}

void CScan::CheckPath(const BEntry* entry)
{
	if (entry->IsDirectory())
		CheckDir(entry);
	else {
		Remember(entry);
		CheckAlone(entry);
	}
}

void CScan::CheckListed(const char* path)
{
	const BEntry entry(path, false);
	struct stat st;
	const status_t status = entry.InitCheck() == B_OK ? entry.GetStat(&st) : entry.InitCheck();
	if (status != B_OK) {
		if (Go()) {
			Walker walker;
			Unreadable(path, status, &walker);
			Hand(&walker);
		}
		return;
	}
	// The stat in hand, not one more look-up a listed path.
	Remember(st.st_dev);
	if (S_ISDIR(st.st_mode))
		mFolders++;
	else
		CheckAlone(&entry);
}

void CScan::CheckAlone(const BEntry* entry)
{
	if (Go())
		CheckOne(entry);
}

// With several threads, each keeps its share of the open folders.
void CScan::CheckDir(const BEntry* start)
{
	Remember(start);
	CWalkPool pool(std::max(1, mOptions.threads), mGo);
	if (pool.Threads() > 1)
		grow_memory_in_steps(MEMORY_STEP);
	std::vector<std::thread> helpers;
	for (int i = 1; i < pool.Threads(); i++)
		helpers.emplace_back([this, &pool] { Walk(&pool, nullptr); });
	Walk(&pool, start);
	for (std::thread& helper : helpers)
		helper.join();
}

void CScan::CheckOne(const BEntry* file)
{
	if (!file->IsFile())
		return;
	Walker walker;
	CheckFile(nullptr, file, &walker);
	Tally(&walker);
	Hand(&walker);
}

void CScan::Walk(CWalkPool* pool, const BEntry* first)
{
	Walker walker;
	CWalkPool::Folder folder;
	if (first != nullptr) {
		folder.entry = *first;
		WalkTree(&folder, pool, &walker);
	}
	for (;;) {
		// Nothing is held back while the thread waits.
		Tally(&walker);
		Hand(&walker);
		if (!pool->Take(&folder))
			break;
		WalkTree(&folder, pool, &walker);
	}
}

void CScan::Tally(Walker* walker)
{
	mFiles += walker->files;
	mFolders += walker->folders;
	walker->files = 0;
	walker->folders = 0;
}

// Depth first and pre-order, as a recursion would walk, but with a stack of
// its own, so no nesting depth can overflow the thread's stack. Folders and
// files are opened by name inside their open folder: shorter look-ups, and no
// limit on the length of the whole path. With several threads, the folders
// met go to the pool instead.
void CScan::WalkTree(CWalkPool::Folder* start, CWalkPool* pool, Walker* walker)
{
	const size_t mostOpen = std::max<size_t>(MAX_OPEN_FOLDERS / size_t(pool->Threads()), 2);
	std::vector<Level> levels;
	size_t firstOpen = 0;
	auto readAhead = [&](Level* level) {
		walker->found = &level->held;
		BEntry entry;
		while (Go() && level->Next(&entry)) {
			if (entry.IsFile())
				CheckFile(level->folder.get(), &entry, walker);
			level->rest.push_back({entry, level->held.Count()});
		}
		walker->found = &walker->batch;
		level->folder.reset();
		level->lent.reset();
	};
	// A folder inside a closed one is opened by its path.
	auto enter = [&](const BEntry* entry, const BDirectory* parent) {
		if (!Go())
			return;
		std::shared_ptr<BDirectory> folder = std::make_shared<BDirectory>();
		status_t status = parent != nullptr ? folder->SetTo(parent, entry->Name())
			: folder->SetTo(entry);
		if (status == B_OK)
			status = folder->Rewind();
		if (status != B_OK) {
			Unreadable(entry->Path(), status, walker);
			return;
		}
		if (levels.size() - firstOpen >= mostOpen)
			readAhead(&levels[firstOpen++]);
		Entered(entry);
		walker->verdicts.clear();
		walker->nextVerdict = 0;
		levels.emplace_back();
		levels.back().folder = std::move(folder);
		levels.back().path = entry->Path();
	};
	// A subfolder goes to the pool with its open parent when its path is too
	// long to be opened in one look-up.
	auto give = [&](const BEntry& entry, Level* level) {
		std::shared_ptr<const CWalkPool::Lent> parent;
		if (level->Open() && std::strlen(entry.Path()) >= size_t(B_PATH_NAME_LENGTH)) {
			if (level->lent == nullptr)
				level->lent = pool->Lend(level->folder);
			parent = level->lent;
		}
		pool->Give(entry, std::move(parent));
	};

	enter(&start->entry, start->parent != nullptr ? start->parent->Folder() : nullptr);
	// The lent parent is not held while this folder is walked.
	start->parent.reset();
	BEntry entry;
	while (!levels.empty()) {
		Level& level = levels.back();
		if (!Go() || !level.Next(&entry)) {
			if (Go())
				Unreadable(level.path.c_str(), level.ended, walker);
			levels.pop_back();
			if (firstOpen > levels.size())
				firstOpen = levels.size();
			continue;
		}
		if (walker->files + walker->folders >= TALLY_EVERY)
			Tally(walker);
		if (entry.IsDirectory()) {
			if (mMountPoints.count(entry.Path()) > 0)
				continue;
			walker->folders++;
			if (pool->Threads() > 1)
				give(entry, &level);
			else
				enter(&entry, level.folder.get());
		} else if (entry.IsFile()) {
			if (level.Open())
				CheckFile(level.folder.get(), &entry, walker);
			else if (Go())
				level.HandHeld(&walker->batch);
			if (walker->batch.IsDue())
				Hand(walker);
		}
	}
}

void CScan::CheckFile(const BDirectory* folder, const BEntry* entry, Walker* walker)
{
	char type[B_MIME_TYPE_LENGTH];
	CScanFile file(folder, entry);
	const status_t status = file.ReadType(type);
	if (status != B_OK) {
		Unreadable(file.Path(), status, walker);
		return;
	}
	walker->files++;
	Check_Missing(type, &file, walker);
	Check_Mime(type, &file, walker);
	if (std::strncmp(type, B_APP_MIME_TYPE, APP_TYPE_PREFIX) != 0)
		return;
	if (!mOptions.signatures && !mOptions.supported)
		return;
	if (file.AppInfo() == nullptr) {
		Unreadable(file.Path(), file.AppStatus(), walker);
		return;
	}
	Check_Signature(type, &file, walker);
	Check_Supported(&file, walker);
}

void CScan::Unreadable(const char* path, status_t status, Walker* walker)
{
	Failed(CFinding::eUnreadable, path, status, walker);
}

// What vanished while it was walked (a removed file or folder) is no
// finding; B_FILE_ERROR is an entry gone under its attribute read.
void CScan::Failed(CFinding::eKind kind, const char* path, status_t status, Walker* walker)
{
	if (status == B_OK || status == B_ENTRY_NOT_FOUND || status == B_FILE_ERROR)
		return;
	CFinding finding{kind, nullptr, path, nullptr, false};
	finding.error = status_text(status);
	FoundError(finding, walker);
}

void CScan::Check_Missing(char* type, CScanFile* file, Walker* walker)
{
	if (type[0] != '\0')
		return;
	if (mOptions.identify) {
		char written[B_MIME_TYPE_LENGTH];
		Failed(CFinding::eUnwritable, file->Path(), identify_untyped_file(file->Path(), written),
			walker);
		if (file->ReadType(type) != B_OK)
			type[0] = '\0';
		// Only a type written and read back was identified; one another
		// process wrote meanwhile is judged as the file's own.
		if (written[0] != '\0' && std::strcmp(type, written) == 0) {
			mIdentified++;
			Changed({CFinding::eIdentified, type, file->Path(), nullptr, false});
			return;
		}
		if (type[0] != '\0')
			return;
	}
	std::strcpy(type, CFinding::MISSING_TYPE);
}

void CScan::Check_Mime(char* type, CScanFile* file, Walker* walker)
{
	if (Invalid(type, walker) == 0) {
		Check_Content(type, file, walker);
		return;
	}
	char before[B_MIME_TYPE_LENGTH];
	std::strcpy(before, type);
	const char* convertedFrom = nullptr;
	const char* target = Check_Convert(type);
	if (target != nullptr) {
		const status_t status = Convert(type, target, file);
		Failed(CFinding::eUnwritable, file->Path(), status, walker);
		if (status == B_OK) {
			Converted(before, type, file);
			if (Invalid(type, walker) == 0) {
				Check_Content(type, file, walker);
				return;
			}
			convertedFrom = before;
		} else
			std::strcpy(type, before);
	}
	std::string bare, parameters;
	if (HasParameters(type, &bare, &parameters)) {
		// A user's rule for the whole value wins: when it could not be
		// written, the bare type fails the same way and the file is left.
		if (target == nullptr && mOptions.conversion
			&& DropParameters(type, bare, parameters, file, walker)) {
			Converted(before, type, file);
			Check_Content(type, file, walker);
			return;
		}
		FoundError({CFinding::eParameters, type, file->Path(), convertedFrom, Executable(file)},
			walker);
		return;
	}
	const bool missing = std::strcmp(type, CFinding::MISSING_TYPE) == 0;
	if (missing && !mOptions.reportUntyped)
		return;
	FoundError({missing ? CFinding::eMissing : CFinding::eFile, type, file->Path(), convertedFrom,
		Executable(file)}, walker);
}

bool CScan::HasParameters(const char* value, std::string* bare, std::string* parameters) const
{
	return CTypeValue::Split(value, bare, parameters) && mMediaTypes->IsInvalid(bare->c_str(), mOptions.caseSensitive) == 0
		&& CTypeValue::WellFormed(parameters->c_str());
}

// The parameters go; a charset moves to the attribute the desktop reads it
// from, unless that holds another one already: then the file keeps its value
// and stays a finding, so no charset is lost.
bool CScan::DropParameters(char* type, const std::string& bare, const std::string& parameters,
	CScanFile* file, Walker* walker)
{
	BNodeInfo* info = file->Info();
	if (info == nullptr)
		return false;
	std::string charset;
	if (CTypeValue::Parameter(parameters.c_str(), "charset", &charset)) {
		char stored[B_MIME_TYPE_LENGTH];
		status_t status = info->ReadTextAttr(CHARSET_ATTR, stored);
		if (status == B_OK && strcasecmp(stored, charset.c_str()) != 0)
			return false;
		if (status == B_ENTRY_NOT_FOUND) {
			status = info->WriteTextAttr(CHARSET_ATTR, charset.c_str());
			Failed(CFinding::eUnwritable, file->Path(), status, walker);
		}
		if (status != B_OK)
			return false;
	}
	char before[B_MIME_TYPE_LENGTH];
	std::strcpy(before, type);
	const status_t status = Convert(type, bare.c_str(), file);
	Failed(CFinding::eUnwritable, file->Path(), status, walker);
	if (status == B_OK)
		return true;
	std::strcpy(type, before);
	return false;
}

void CScan::Converted(const char* from, const char* type, CScanFile* file)
{
	mConverted++;
	Changed({CFinding::eConverted, type, file->Path(), from, false});
}

void CScan::Changed(const CFinding& change)
{
	if (Go())
		mSink->Changed(change);
}

// A conversion counts only when the file carries the new type afterwards: on
// a read-only volume or without the right to write, the file keeps its type
// and is reported under it.
status_t CScan::Convert(char* type, const char* target, CScanFile* file)
{
	BNodeInfo* info = file->Info();
	if (info == nullptr)
		return file->InfoStatus();
	status_t status = info->SetType(target);
	if (status == B_OK)
		status = info->GetType(type);
	// A type that reads back otherwise did not hold.
	return status == B_OK && std::strcmp(type, target) != 0 ? B_ERROR : status;
}

const char* CScan::Check_Convert(const char* type) const
{
	if (!mOptions.conversion)
		return nullptr;
	// The rule for the value as it is stored comes first; without the case
	// mode, a rule whose source differs from it in letter case alone
	// matches too, as the validity check takes the two for one type.
	const std::pair<std::string, std::string>* found = nullptr;
	for (const auto& rule : mRules) {
		if (rule.first == type) {
			found = &rule;
			break;
		}
		if (found == nullptr && !mOptions.caseSensitive
			&& CTypeValue::SameButCase(rule.first.c_str(), type))
			found = &rule;
	}
	// A rule to the type itself (the page may have stored one) changes
	// nothing, and is no conversion.
	return found == nullptr || found->second == type ? nullptr : found->second.c_str();
}

void CScan::Check_Signature(char* type, CScanFile* file, Walker* walker)
{
	if (!mOptions.signatures)
		return;
	const status_t status = file->AppInfo()->GetSignature(type);
	if (status != B_BUFFER_OVERFLOW)
		Unreadable(file->Path(), status, walker);
	if (status != B_OK || type[0] == '\0' || Invalid(type, walker) == 0)
		return;
	FoundError({CFinding::eApplSignature, type, file->Path(), nullptr, Executable(file)},
		walker);
}

void CScan::Check_Supported(CScanFile* file, Walker* walker)
{
	BMessage types;
	if (!mOptions.supported)
		return;
	const status_t status = file->AppInfo()->GetSupportedTypes(&types);
	if (status != B_OK) {
		Unreadable(file->Path(), status, walker);
		return;
	}
	const char* type;
	for (int32 i = 0; types.FindString("types", i, &type) == B_OK; i++) {
		if (Invalid(type, walker) != 0)
			FoundError({CFinding::eApplSupportedType, type, file->Path(), nullptr, false},
				walker);
	}
}

void CScan::Check_Content(const char* type, CScanFile* file, Walker* walker)
{
	if (!mOptions.content)
		return;
	std::string& content = walker->content;
	bool byWords = false;
	// Bytes that the stored type's own magic rules match show that type.
	const status_t status = file->ReadContentType(&content, &byWords,
		ContentType::KnownName(type, mOptions.caseSensitive));
	// A link put in the file's place (B_BAD_VALUE) is no longer the file listed.
	if (status != B_BAD_VALUE)
		Unreadable(file->Path(), status, walker);
	if (status != B_OK || content.empty())
		return;
	// Files side by side mostly pair the same two types.
	if (walker->lastFits < 0 || walker->lastStored != type || walker->lastContent != content
		|| walker->lastByWords != byWords) {
		walker->lastStored = type;
		walker->lastContent = content;
		walker->lastByWords = byWords;
		walker->lastFits = ContentType::Fits(type, content.c_str(), mOptions.caseSensitive,
			byWords);
	}
	if (walker->lastFits == 0) {
		CFinding finding{CFinding::eContent, type, file->Path(), nullptr, Executable(file)};
		finding.content = content.c_str();
		FoundError(finding, walker);
	}
}

bool CScan::Executable(const CScanFile* file) const
{
	return mOptions.markExecutables && file->IsExecutable();
}

int CScan::Invalid(const char* type, Walker* walker)
{
	// The length once, not once a kept type.
	const std::string_view wanted(type);
	for (const auto& [known, verdict] : walker->verdicts) {
		if (known == wanted)
			return verdict;
	}
	const int verdict = mMediaTypes->IsInvalid(type, mOptions.caseSensitive);
	if (walker->verdicts.size() < KEPT_VERDICTS)
		walker->verdicts.emplace_back(type, verdict);
	else {
		walker->verdicts[walker->nextVerdict] = {type, verdict};
		walker->nextVerdict = (walker->nextVerdict + 1) % KEPT_VERDICTS;
	}
	return verdict;
}

// No finding is taken once a stop was asked for.
void CScan::FoundError(const CFinding& finding, Walker* walker)
{
	if (Go())
		walker->found->Add(finding);
}

// The count follows the sink: what a stop keeps it from taking is not counted.
void CScan::Hand(Walker* walker)
{
	if (Go())
		mFindings += walker->batch.HandTo(mSink, [this](const CFinding* found, int32 count) {
			CountFiles(found, count);
		});
	else
		walker->batch.Drop();
}

// A file's findings come one after another, so a file is counted once a kind
// where its path follows another.
void CScan::CountFiles(const CFinding* findings, int32 count)
{
	int32 files[COUNTED] = {};
	const char* last[COUNTED] = {};
	std::vector<std::string> values;
	for (int32 i = 0; i < count; i++) {
		const CFinding& finding = findings[i];
		const TCounted counted = CountedAs(finding.kind);
		if (last[counted] == nullptr || std::strcmp(last[counted], finding.path) != 0)
			files[counted]++;
		last[counted] = finding.path;
		if (finding.kind == CFinding::eParameters)
			values.emplace_back(finding.type);
	}
	for (int counted = 0; counted < COUNTED; counted++)
		mCounted[counted] += files[counted];
	if (values.empty())
		return;
	std::lock_guard<std::mutex> guard(mCountLock);
	mParameterValues.insert(values.begin(), values.end());
}

CScan::TCounted CScan::CountedAs(CFinding::eKind kind)
{
	switch (kind) {
		case CFinding::eParameters:
			return COUNT_PARAMETERS;
		case CFinding::eMissing:
			return COUNT_UNTYPED;
		case CFinding::eUnreadable:
			return COUNT_UNREADABLE;
		case CFinding::eUnwritable:
			return COUNT_UNWRITABLE;
		default:
			return COUNT_WRONG;
	}
}

CScan::TStatus CScan::Status(int32 groups) const
{
	TStatus status;
	status.wrongFiles = mCounted[COUNT_WRONG].load();
	status.parameterFiles = mCounted[COUNT_PARAMETERS].load();
	status.untyped = mCounted[COUNT_UNTYPED].load();
	status.unreadable = mCounted[COUNT_UNREADABLE].load();
	status.unwritable = mCounted[COUNT_UNWRITABLE].load();
	{
		std::lock_guard<std::mutex> guard(mCountLock);
		status.parameterTypes = int32(mParameterValues.size());
	}
	// The kinds of a group of their own each fill one of the sink's groups.
	const int32 others = status.parameterTypes + (status.untyped > 0) + (status.unreadable > 0)
		+ (status.unwritable > 0);
	status.wrongTypes = status.wrongFiles > 0 ? std::max(1, groups - others) : 0;
	status.converted = Converted();
	status.identified = Identified();
	status.files = Files();
	status.folders = Folders();
	return status;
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

// The page's lines, each with its count of what it names: wrong types in
// the files that carry them, the other kinds on lines of their own.
std::string CScan::StatusText(const TStatus& status, const char* lead)
{
	const bool found = status.wrongFiles > 0 || status.parameterFiles > 0 || status.untyped > 0
		|| status.unreadable > 0 || status.unwritable > 0;
	if (status.files == 0 && !found)
		return std::string();
	std::string text;
	auto line = [&](const char* format, auto... counts) {
		char buffer[200];
		std::snprintf(buffer, sizeof(buffer), format, lead, counts...);
		text += buffer;
	};
	if (status.wrongFiles > 0)
		line("%sFound %li wrong MIME type%s in %li file%s\n", long(status.wrongTypes),
			Plural(status.wrongTypes), long(status.wrongFiles), Plural(status.wrongFiles));
	if (status.parameterFiles > 0)
		line("%sFound %li MIME type%s with parameters in %li file%s\n",
			long(status.parameterTypes), Plural(status.parameterTypes), long(status.parameterFiles),
			Plural(status.parameterFiles));
	if (status.untyped > 0)
		line("%sFound %li file%s without a MIME type\n", long(status.untyped),
			Plural(status.untyped));
	if (status.unreadable > 0)
		line("%sCould not read %li file%s or folder%s\n", long(status.unreadable),
			Plural(status.unreadable), Plural(status.unreadable));
	if (status.unwritable > 0)
		line("%sCould not write the type of %li file%s\n", long(status.unwritable),
			Plural(status.unwritable));
	if (status.converted > 0)
		line("%sConverted %li MIME type%s%s", long(status.converted), Plural(status.converted),
			status.identified > 0 ? ";  " : "\n");
	if (status.identified > 0)
		line("%sIdentified %li MIME type%s\n", long(status.identified), Plural(status.identified));
	line("%sTested %li file%s in %li folder%s", long(status.files), Plural(status.files),
		long(status.folders), Plural(status.folders));
	return text;
}
