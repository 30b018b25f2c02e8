/*
 * Turns "### name|date" and "name|date" lines into the top-level types and subtypes that type
 * strings are checked against. A file or a preset buffer feeds CTypeCollector line by line; it
 * fills a separate list, which Replace then puts in place of the live one. Judge reads under a
 * shared lock and so can run beside a load, while the walks for the outline, the counts and the
 * dates take no lock and must stay on the thread that changes the list. The list owns its
 * CMediaType objects, but BList frees none, so they are removed through DeleteTypes.
 */
#include "registry/CMediaTypeList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/CAppFiles.h"
#include "common/Constants.h"
#include "platform/interface/BFont.h"
#include "platform/interface/BOutlineListView.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BMimeType.h"
#include "platform/storage/BPath.h"
#include "registry/CMediaType.h"
#include "settings/CPrefs.h"

namespace {

const char MIME_TYPES_FILE[] = "mimetypes";
const char TOP_LEVEL_MARKER[] = "### ";
const size_t MARKER_LENGTH = sizeof(TOP_LEVEL_MARKER) - 1;
// A line is read with this limit, its LF included; a longer one comes in pieces.
const int LINE_LIMIT = 2047;
// IANA's standard top-level types (RFC 6838, section 4.2; font: RFC 8081).
const char* const STANDARD_TYPES[] = {"application", "audio", "font", "image", "message",
	"model", "multipart", "text", "video"};
// The case-folded copy of a type: 255 bytes and its NUL.
const size_t FOLD_BUFFER = 256;

// Collects the lines of one load into a list of its own, so the live list
// changes only once, when the whole load is done.
class CTypeCollector {
public:
	explicit CTypeCollector(BList& types) : mTypes(types) {}
	// Sorts the last type, which no further marker line closes. A collector therefore has to go
	// out of scope before its list is handed on or its types are deleted.
	~CTypeCollector() { Finish(); }

	void AddLine(const char* line)
	{
		// A marker line whose name is refused leaves mCurrent null, so the lines below it are
		// dropped until the next accepted marker. Lines before the first marker are dropped the
		// same way.
		if (strncmp(line, TOP_LEVEL_MARKER, MARKER_LENGTH) == 0) {
			Finish();
			mCurrent = NewMediaType(line + MARKER_LENGTH);
			if (mCurrent != nullptr)
				mTypes.AddItem(mCurrent);
		} else if (mCurrent != nullptr)
			mCurrent->Append(line);
	}

	static CMediaType* NewMediaType(const char* text)
	{
		BString name;
		BString date;
		if (!CMediaType::ParseLine(text, &name, &date))
			return nullptr;
		return new CMediaType(&name, &date);
	}

private:
	// Append leaves the subtypes unsorted, so each type is sorted once here before the next
	// begins. With no type open this does nothing.
	void Finish()
	{
		if (mCurrent != nullptr)
			mCurrent->Sort();
		mCurrent = nullptr;
	}

	BList& mTypes;
	CMediaType* mCurrent = nullptr;
};

}

CMediaTypeList::CMediaTypeList() = default;

CMediaTypeList::~CMediaTypeList()
{
	DeleteTypes(*this);
}

void CMediaTypeList::DeleteTypes(BList& types)
{
	for (int32 i = 0; i < types.CountItems(); i++)
		delete static_cast<CMediaType*>(types.ItemAtFast(i));
	types.MakeEmpty();
}

// Only pointers move under the lock, so checks wait briefly. The old types are deleted after it:
// the exclusive lock waited for every reader, and later ones see the new entries. fresh is emptied
// so that its caller no longer holds types the list now owns.
void CMediaTypeList::Replace(BList& fresh)
{
	BList old;
	{
		std::unique_lock<std::shared_mutex> lock(mLock);
		old = *this;
		BList::operator=(fresh);
	}
	fresh.MakeEmpty();
	DeleteTypes(old);
}

bool CMediaTypeList::LoadRegisteredTypes()
{
	BPath path;
	if (FindFile(&path) && LoadFile(path.Path()))
		return true;
	size_t size = 0;
	// Without GAppFiles or the resource, preset is null and LoadPreset gets size 0, which leaves
	// the list empty. The buffer is ours to free.
	char* preset = GAppFiles != nullptr
		? GAppFiles->ResourceString(RES_PRESET_TYPES, 0, &size) : nullptr;
	LoadPreset(preset, preset != nullptr ? size : 0);
	delete[] preset;
	return false;
}

bool CMediaTypeList::FindFile(BPath* path)
{
	BDirectory folder;
	BEntry entry;
	return GPrefsMain != nullptr && GPrefsMain->SettingsDir(&folder) == B_OK
		&& entry.SetTo(&folder, MIME_TYPES_FILE, false) == B_OK && entry.Exists()
		&& entry.GetPath(path) == B_OK;
}

bool CMediaTypeList::LoadFile(const char* path)
{
	// Not blocking: a pipe in the file's place must not hang the window.
	const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (descriptor < 0)
		return false;
	struct stat status;
	FILE* file = nullptr;
	// Only a regular file passes, so a folder or a pipe is refused. fdopen comes last because its
	// stream takes over the descriptor and fclose closes both; until then the descriptor has to be
	// closed by hand.
	if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)
		|| (file = fdopen(descriptor, "r")) == nullptr) {
		close(descriptor);
		return false;
	}
	BList fresh;
	{
		CTypeCollector collector(fresh);
		char line[LINE_LIMIT + 1];
		while (fgets(line, sizeof(line), file) != nullptr) {
			const size_t length = strlen(line);
			// The file's last line may lack an LF, as does a piece of an overlong line, so the end
			// is cut only when it is one.
			if (length > 0 && line[length - 1] == '\n')
				line[length - 1] = '\0';
			collector.AddLine(line);
		}
	}
	// A file that cannot be read to its end keeps the list as it was.
	const bool complete = !ferror(file);
	fclose(file);
	if (!complete) {
		DeleteTypes(fresh);
		return false;
	}
	Replace(fresh);
	return true;
}

void CMediaTypeList::LoadPreset(const char* data, size_t size)
{
	BList fresh;
	{
		CTypeCollector collector(fresh);
		BString line;
		for (size_t position = 0; position < size; ) {
			// strnlen keeps a last line without NUL inside the data. For "ab", NUL, "cd" with size
			// 5, lines start at 0 and 3; position then becomes 6 and the loop ends.
			const size_t length = strnlen(data + position, size - position);
			line.SetTo(data + position, static_cast<int32>(length));
			collector.AddLine(line.String());
			position += length + 1;
		}
	}
	Replace(fresh);
}

// The type is parsed before the lock is taken, to hold it only for the insertion. The list owns
// the type returned.
CMediaType* CMediaTypeList::AddMediaType(const char* text)
{
	CMediaType* type = CTypeCollector::NewMediaType(text);
	if (type != nullptr) {
		std::unique_lock<std::shared_mutex> lock(mLock);
		AddItem(type);
	}
	return type;
}

CMediaType* CMediaTypeList::MediaTypeListAt(long index) const
{
	// Checked as a long, before the cast to int32 could cut off a large index.
	if (index < 0 || index >= CountItems())
		return nullptr;
	return static_cast<CMediaType*>(ItemAtFast(static_cast<int32>(index)));
}

int CMediaTypeList::IsInvalid(const char* type, bool caseSensitive) const
{
	return Judge(type, caseSensitive, true);
}

bool CMediaTypeList::IsRegistered(const char* type, bool caseSensitive) const
{
	return Judge(type, caseSensitive, false) == 0;
}

int CMediaTypeList::Judge(const char* type, bool caseSensitive, bool experimentalAccepted) const
{
	const size_t length = strlen(type);
	char folded[FOLD_BUFFER];
	const char* s = type;
	if (!caseSensitive) {
		// Longer than any type the syntax test accepts: no need to fold it.
		if (length >= FOLD_BUFFER)
			return 2;
		// The loop runs through length so that the NUL is copied too; at most 255 bytes and the
		// NUL fill the buffer exactly. Only ASCII letters are folded, whatever the locale.
		for (size_t i = 0; i <= length; i++) {
			const char c = type[i];
			folded[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
		}
		s = folded;
	}
	// Tested before locking, as the syntax does not depend on the list.
	if (!BMimeType::IsValid(s))
		return 2;

	std::shared_lock<std::shared_mutex> lock(mLock);
	for (int32 i = 0; i < CountItems(); i++) {
		const CMediaType* entry = static_cast<const CMediaType*>(ItemAtFast(i));
		// An entry's name includes its slash. A bare "text" of 4 bytes matches "text/" because 4 +
		// 1 is 5, while "textual/a" differs at the fifth byte and is passed over.
		const size_t nameLength = static_cast<size_t>(entry->MediaTypeLen());
		const char* name = entry->MediaType(caseSensitive);
		if (length + 1 == nameLength && memcmp(s, name, length) == 0)
			return 0;
		if (strncmp(s, name, nameLength) != 0)
			continue;
		const char* subType = s + nameLength;
		// With caseSensitive set nothing was folded, so "X-foo" does not count as experimental
		// here.
		if (experimentalAccepted && subType[0] == 'x' && subType[1] == '-')
			return 0;
		// The first entry with a matching top-level name settles the answer; later entries are not
		// looked at.
		return entry->HasSubType(subType, caseSensitive) ? 0 : 1;
	}
	return 3;
}

float CMediaTypeList::FillOutlineList(BOutlineListView* view, TMakeRow makeRow) const
{
	float width = 0;
	for (int32 i = 0; i < CountItems(); i++) {
		const CMediaType* entry = static_cast<const CMediaType*>(ItemAtFast(i));
		const BString name(entry->MediaType(true));
		// Drops the slash, so "text/" is shown as "text". Top-level rows do not count towards the
		// width, which stays 0 without subtypes.
		BString text(name.String(), name.Length() - 1);
		BListItem* topRow = makeRow(text.String(), entry->Date(), false);
		view->AddItem(topRow);
		// Each row goes right below the top-level row: the descending list
		// shows ascending.
		for (long index = 0; index < entry->CountSubTypes(); index++) {
			text = name;
			text << entry->SubTypeAt(index, true);
			view->AddUnder(makeRow(text.String(), entry->SubDateAt(index), true), topRow);
			width = std::max(width, be_fixed_font->StringWidth(text.String()));
		}
	}
	return width;
}

std::string CMediaTypeList::Newest() const
{
	std::string newest;
	auto take = [&newest](const char* date) {
		int year, month, day;
		char end;
		if (std::sscanf(date, "%4d-%2d-%2d%c", &year, &month, &day, &end) == 3
			&& std::strlen(date) == 10 && newest < date)
			newest = date;
	};
	for (int32 i = 0; i < CountItems(); i++) {
		const CMediaType* type = static_cast<const CMediaType*>(ItemAtFast(i));
		take(type->Date());
		for (long sub = 0; sub < type->CountSubTypes(); sub++)
			take(type->SubDateAt(sub));
	}
	return newest;
}

std::string CMediaTypeList::Source(bool fromFile)
{
	if (!fromFile)
		return "built-in";
	BPath list;
	if (!FindFile(&list))
		return "file";
	BPath folder;
	list.GetParent(&folder);
	folder.Append(SOURCE_FILE);
	// Room for 15 characters, enough for either known word and its LF. A missing, empty or
	// differently worded file gives "file".
	char text[16] = "";
	if (FILE* file = std::fopen(folder.Path(), "r")) {
		if (std::fgets(text, sizeof(text), file) == nullptr)
			text[0] = '\0';
		std::fclose(file);
	}
	const std::string source(text, std::strcspn(text, "\n"));
	return source == "https" || source == "ftp" ? source : "file";
}

void CMediaTypeList::CountTypes(long* topCount, long* subCount) const
{
	*topCount = CountItems();
	*subCount = 0;
	for (int32 i = 0; i < CountItems(); i++)
		*subCount += static_cast<const CMediaType*>(ItemAtFast(i))->CountSubTypes();
}

const char* CMediaTypeList::LackedStandardType(const char* text)
{
	for (const char* type : STANDARD_TYPES) {
		// The closing "|" keeps a longer name from passing: "### text|" is not found in "###
		// textual|". A match counts only at the start of the text or after an LF; one inside a
		// line is skipped and the search goes on behind it.
		const std::string line = std::string(TOP_LEVEL_MARKER) + type + "|";
		bool found = false;
		for (const char* at = text; !found && (at = std::strstr(at, line.c_str())) != nullptr;
				at += line.size())
			found = at == text || at[-1] == '\n';
		if (!found)
			return type;
	}
	return nullptr;
}
