#include "registered/CRegistryUpdate.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "common/CAppFiles.h"
#include "ftp/CFtp.h"
#include "platform/net/CHttpsFetch.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BFile.h"
#include "platform/storage/ReplaceFile.h"
#include "platform/support/parsedate.h"
#include "registered/CRegistryXml.h"
#include "settings/CPrefs.h"
#include "registry/CMediaTypeList.h"

namespace {

const char* const ARCHIVE = "in-notes/iana/assignments/media-types/";
const char* const NOT_A_SUBTYPE = "#text#";
const char* const OUTPUT_NAME = "mimetypes";
// The validators of the last list that came over HTTPS, beside it.
const char* const VALIDATORS_NAME = "mimetypes.http";
// The line of the source file that remembers an update over HTTPS.
const char* const HTTPS_WORKED = "https-worked";
const char* const ETAG_FIELD = "ETag: ";
const char* const LAST_MODIFIED_FIELD = "Last-Modified: ";
const size_t MAX_VALIDATORS = 4096;
const char* const FALLBACK_FOLDER = "Media-Types";
const char* const ANONYMOUS_USER = "anonymous";
const int32 DATE_LENGTH = 12;
// The longest line the list's reader takes whole, its LF included.
const int32 MAX_LINE = 2047;

// One entry of a long-format listing: its kind, name and date field.
struct TEntry {
	char kind = 0;
	BString name;
	BString date;
};

// The entry of one listing line (without its line end); false when the line
// names nothing we could walk into or record.
bool ParseEntry(const BString& line, TEntry* entry)
{
	const int32 space = line.FindLast(' ');
	if (line.IsEmpty() || space < 0)
		return false;
	entry->kind = line[0];
	line.CopyInto(entry->name, space + 1, line.Length() - space - 1);
	const int32 dateStart = space > DATE_LENGTH ? space - DATE_LENGTH : 0;
	line.CopyInto(entry->date, dateStart, space - dateStart);
	const BString& name = entry->name;
	return !name.IsEmpty() && name != "." && name != ".." && name.FindFirst('/') < 0
		&& name.Length() <= MAX_LINE - 32;
}

// A line of a listing as its blocks arrive.
struct TPendingLine {
	BString text;
	bool overlong = false;
};

// Calls visit with each line of the block that ends in LF, without its LF
// and the CR before it; pending keeps the start of a line a later block ends,
// so a last line without LF is not a line. A line of more than MAX_LINE bytes
// names nothing the list could hold and is passed over unkept.
template<typename TVisit>
void CutLines(const char* data, size_t size, TPendingLine* pending, const TVisit& visit)
{
	const char* end = data + size;
	while (data < end) {
		const char* lineEnd = static_cast<const char*>(memchr(data, '\n', size_t(end - data)));
		const char* pieceEnd = lineEnd != nullptr ? lineEnd : end;
		const size_t length = size_t(pieceEnd - data);
		pending->overlong = pending->overlong
			|| size_t(pending->text.Length()) + length > size_t(MAX_LINE);
		if (!pending->overlong)
			pending->text.Append(data, static_cast<int32>(length));
		if (lineEnd == nullptr)
			return;
		BString& line = pending->text;
		if (!pending->overlong) {
			if (!line.IsEmpty() && line[line.Length() - 1] == '\r')
				line.Truncate(line.Length() - 1);
			visit(line);
		}
		*pending = TPendingLine();
		data = lineEnd + 1;
	}
}

void Store(std::atomic<int32>* counter, int32 value)
{
	if (counter != nullptr)
		counter->store(value);
}

void Count(std::atomic<int32>* counter)
{
	if (counter != nullptr)
		counter->fetch_add(1);
}

// The old list stays whole whatever goes wrong.
bool WriteWhole(BDirectory* dir, const char* name, const BString& text)
{
	ReplaceFile file;
	return file.Open(dir, name) == B_OK
		&& file.WriteExactly(text.String(), static_cast<size_t>(text.Length())) == B_OK
		&& file.Commit() == B_OK;
}

// The value of one "Field: value" line of the text, or empty.
BString FieldOf(const BString& text, const char* field)
{
	BString value;
	for (int32 start = 0; start < text.Length();) {
		int32 end = text.FindFirst('\n', start);
		if (end < 0)
			end = text.Length();
		const int32 length = static_cast<int32>(strlen(field));
		if (strncmp(text.String() + start, field, length) == 0)
			return text.CopyInto(value, start + length, end - start - length);
		start = end + 1;
	}
	return value;
}

// What the server said of the list we have, when we have it: the
// validators are worth nothing without the list they belong to.
BString ReadValidators(const BDirectory* dir)
{
	BString text;
	BFile list(dir, OUTPUT_NAME, B_READ_ONLY);
	BFile file(dir, VALIDATORS_NAME, B_READ_ONLY);
	if (list.InitCheck() != B_OK || file.InitCheck() != B_OK)
		return text;
	char buffer[MAX_VALIDATORS];
	const ssize_t size = file.Read(buffer, sizeof(buffer));
	if (size > 0)
		text.SetTo(buffer, static_cast<int32>(size));
	return text;
}

// Beside a list from HTTPS its validators; beside any other list none.
void WriteValidators(BDirectory* dir, const CHttpsFetch* fetch)
{
	BString text;
	if (fetch != nullptr && !fetch->ETag().IsEmpty())
		text << ETAG_FIELD << fetch->ETag() << "\n";
	if (fetch != nullptr && !fetch->LastModified().IsEmpty())
		text << LAST_MODIFIED_FIELD << fetch->LastModified() << "\n";
	if (text.IsEmpty() || !WriteWhole(dir, VALIDATORS_NAME, text))
		BEntry(dir, VALIDATORS_NAME).Remove();
}

}

CRegistryUpdate::CRegistryUpdate(const char* host, const char* user, const char* password,
	TGo go, std::atomic<int32>* foundTop, std::atomic<int32>* foundSub)
	: mHost(host), mUser(user), mPassword(password),
	mGo(go ? std::move(go) : TGo([] { return true; })),
	mFoundTop(foundTop), mFoundSub(foundSub), mTimeLimit(CFtp::TIME_LIMIT)
{
}

CRegistryUpdate CRegistryUpdate::FromSettings(TGo go, std::atomic<int32>* foundTop,
	std::atomic<int32>* foundSub)
{
	const BString host = CPrefs::Main().String(UPD_IANA_HOST_KEY);
	const BString password = CPrefs::Main().String(UPD_IANA_PASSWORD_KEY);
	CRegistryUpdate update(host.String(), ANONYMOUS_USER, password.String(), std::move(go),
		foundTop, foundSub);
	update.SetUrl(CPrefs::Main().String(UPD_IANA_URL_KEY).String());
	// A source we do not know is the default.
	TSource source = SOURCE_AUTO;
	if (ParseSource(CPrefs::Main().String(UPD_IANA_SOURCE_KEY).String(), &source))
		update.SetSource(source);
	return update;
}

bool CRegistryUpdate::ParseSource(const char* text, TSource* source)
{
	const struct {
		const char* name;
		TSource source;
	} sources[] = {{"auto", SOURCE_AUTO}, {"https", SOURCE_HTTPS}, {"ftp", SOURCE_FTP}};
	for (const auto& known : sources) {
		if (text != nullptr && strcmp(text, known.name) == 0) {
			*source = known.source;
			return true;
		}
	}
	return false;
}

void CRegistryUpdate::GetFtpDate(BString* field)
{
	const time_t when = parsedate(field->String(), -1);
	tm local = {};
	if (when == 0 || localtime_r(&when, &local) == nullptr) {
		field->SetTo("|\?\?\?\?-\?\?-\?\?");
		return;
	}
	char text[32];
	snprintf(text, sizeof(text), "|%d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
		local.tm_mday);
	field->SetTo(text);
}

int32 CRegistryUpdate::Run()
{
	mWritten = false;
	mUpToDate = false;
	mFtpTried = false;
	mStopped = false;
	mDelivered = SOURCE_NONE;
	mHttpsFailure = "";
	mHttpsInsecure = false;
	mFtpFailure = "";
	if (mSource != SOURCE_FTP && RunHttps()) {
		mDelivered = SOURCE_HTTPS;
	} else if ((mSource == SOURCE_FTP || (mSource == SOURCE_AUTO && MayFallBack())) && mGo()) {
		mFtpTried = true;
		if (RunFtp())
			mDelivered = SOURCE_FTP;
	}
	// A run cut short by a stop is no failure.
	mStopped = mDelivered == SOURCE_NONE && !mGo();
	return mDelivered != SOURCE_NONE || mStopped ? 0 : -1;
}

bool CRegistryUpdate::RunHttps()
{
	BDirectory dir;
	if (!OutputFolder(&dir)) {
		mHttpsFailure = "there is no folder to keep the list in";
		return false;
	}
	CHttpsFetch fetch(mUrl.String());
	fetch.SetGo(mGo);
	fetch.SetLimits(mHttpsLimits);
	const BString validators = ReadValidators(&dir);
	fetch.SetValidators(FieldOf(validators, ETAG_FIELD).String(),
		FieldOf(validators, LAST_MODIFIED_FIELD).String());
	Store(mFoundTop, 0);
	Store(mFoundSub, 0);
	CRegistryXml xml(mFoundTop, mFoundSub);
	const CHttpsFetch::TResult result = fetch.Run([&](const char* data, size_t size) {
		return xml.Add(data, size) && mGo();
	});
	if (!mGo() || result == CHttpsFetch::FETCH_STOPPED)
		return false;
	if (result == CHttpsFetch::FETCH_NOT_MODIFIED) {
		mUpToDate = true;
		return true;
	}
	if (result == CHttpsFetch::FETCH_FAILED) {
		mHttpsInsecure = fetch.Insecure();
		mHttpsFailure = fetch.Failure().IsEmpty() ? xml.Failure() : fetch.Failure();
		return false;
	}
	if (!xml.Finish()) {
		mHttpsFailure = xml.Failure();
		return false;
	}
	if (!WriteWhole(&dir, OUTPUT_NAME, xml.Text())) {
		mHttpsFailure = "the list could not be written";
		return false;
	}
	mWritten = true;
	WriteValidators(&dir, &fetch);
	WriteSource(&dir, "https");
	return true;
}

bool CRegistryUpdate::RunFtp()
{
	CFtp ftp;
	ftp.SetGo(mGo);
	ftp.SetTimeLimit(mTimeLimit);
	if (ftp.Connect(mHost.String(), mUser.String(), mPassword.String(), mPassive) != 0) {
		mFtpFailure = "the server could not be reached or refused the log-in";
		return false;
	}
	Store(mFoundTop, 0);
	Store(mFoundSub, 0);
	mListingBytes = 0;
	mListingsTooLarge = false;
	// Only a complete walk may replace the stored list; without the archive
	// there is nothing to walk.
	BString listing;
	BString output;
	const bool entered = ftp.Cd(ARCHIVE) == 0;
	// Of the archive's listing only the folders are kept: the walk needs it
	// whole while it lists each folder.
	const bool listed = entered && ListLines(ftp, [&listing](const BString& line) {
		if (line[0] == 'd')
			listing << line << "\n";
	});
	bool complete = listed && WalkArchive(ftp, listing, &output);
	// A stopped run writes nothing and says no goodbye.
	if (!mGo())
		return false;
	const bool connected = ftp.Connected();
	complete = complete && connected;
	ftp.Disconnect();
	BDirectory dir;
	BString tooLarge;
	tooLarge << "the archive's listings are larger than "
		<< static_cast<int64>(mMaxListingBytes / (1024 * 1024)) << " MiB";
	mFtpFailure = !entered ? "the archive's folder could not be entered"
		: mListingsTooLarge ? tooLarge.String()
		: !listed ? "the archive's folder could not be listed"
		: !connected ? "the connection was lost on the way"
		: !complete ? "a type's folder could not be listed, or the archive holds no type"
		: !OutputFolder(&dir) ? "there is no folder to keep the list in" : "";
	if (!complete || !mFtpFailure.IsEmpty())
		return false;
	if (!WriteWhole(&dir, OUTPUT_NAME, output)) {
		mFtpFailure = "the list could not be written";
		return false;
	}
	mWritten = true;
	WriteValidators(&dir, nullptr);
	WriteSource(&dir, "ftp");
	return true;
}

// The unauthenticated archive only where HTTPS could not be had at all or a
// verified server failed: a certificate refused or a redirect to http may be
// a man in the middle who wants the FTP path, and once an update over HTTPS
// has worked (as HSTS remembers a site), auto keeps to it.
bool CRegistryUpdate::MayFallBack()
{
	const char* why = mHttpsInsecure ? "no secure connection could be made"
		: HttpsWorkedBefore() ? "an update over HTTPS has worked before" : nullptr;
	if (why == nullptr)
		return true;
	mHttpsFailure << "; FTP not tried: " << why;
	return false;
}

bool CRegistryUpdate::HttpsWorkedBefore() const
{
	BDirectory dir;
	if (!OutputFolder(&dir))
		return false;
	BFile file(&dir, CMediaTypeList::SOURCE_FILE, B_READ_ONLY);
	char text[64] = "";
	const ssize_t size = file.InitCheck() == B_OK ? file.Read(text, sizeof(text) - 1) : 0;
	text[size > 0 ? size : 0] = '\0';
	return std::strstr(text, HTTPS_WORKED) != nullptr;
}

void CRegistryUpdate::WriteSource(BDirectory* dir, const char* source) const
{
	BString text;
	text << source << "\n";
	if (std::strcmp(source, "https") == 0 || HttpsWorkedBefore())
		text << HTTPS_WORKED << "\n";
	WriteWhole(dir, CMediaTypeList::SOURCE_FILE, text);
}

BString CRegistryUpdate::Report() const
{
	BString report;
	if (mStopped)
		return report;
	BString https;
	if (!mHttpsFailure.IsEmpty())
		https << "HTTPS: " << mHttpsFailure;
	if (mUpToDate) {
		report << "up to date at " << CHttpsFetch::HostOf(mUrl.String());
	} else if (mDelivered == SOURCE_HTTPS) {
		report << "from " << CHttpsFetch::HostOf(mUrl.String()) << " over HTTPS";
	} else if (mDelivered == SOURCE_FTP) {
		report << "from " << mHost << " over FTP";
		if (!https.IsEmpty())
			report << " (" << https << ")";
	} else if (mFtpTried) {
		report << NO_SERVER;
		if (!https.IsEmpty())
			report << " (" << https << ")";
	} else if (!https.IsEmpty()) {
		report << "HTTPS update failed: " << mHttpsFailure;
	}
	return report;
}

bool CRegistryUpdate::WalkArchive(CFtp& ftp, const BString& listing, BString* output)
{
	bool complete = true;
	int32 types = 0;
	TPendingLine pending;
	CutLines(listing.String(), size_t(listing.Length()), &pending, [&](const BString& line) {
		TEntry type;
		if (!complete || !mGo() || line[0] != 'd' || !ParseEntry(line, &type))
			return;
		GetFtpDate(&type.date);
		*output << "### " << type.name << type.date << "\n";
		types++;
		Count(mFoundTop);
		// A type whose folder cannot be entered keeps its line.
		if (ftp.Cd(type.name.String()) != 0)
			return;
		complete = ListLines(ftp, [&](const BString& subLine) {
			TEntry sub;
			if (subLine[0] != '-' || !ParseEntry(subLine, &sub)
				|| sub.name[sub.name.Length() - 1] == '~' || sub.name == NOT_A_SUBTYPE)
				return;
			GetFtpDate(&sub.date);
			*output << sub.name << sub.date << "\n";
			Count(mFoundSub);
		});
		complete = ftp.Cd("..") == 0 && complete;
	});
	return complete && types > 0;
}

bool CRegistryUpdate::ListLines(CFtp& ftp, const std::function<void(const BString& line)>& visit)
{
	TPendingLine pending;
	return ftp.Ls([&](const char* data, size_t size) {
		mListingBytes += static_cast<int64>(size);
		mListingsTooLarge = mMaxListingBytes > 0 && mListingBytes > mMaxListingBytes;
		if (mListingsTooLarge || !mGo())
			return false;
		CutLines(data, size, &pending, visit);
		return true;
	}) == 0;
}

bool CRegistryUpdate::OutputFolder(BDirectory* dir) const
{
	if (!mOutputFolder.IsEmpty())
		return dir->SetTo(mOutputFolder.String()) == B_OK;
	if (GPrefsMain != nullptr && GPrefsMain->SettingsDir(dir) == 0)
		return true;
	BEntry fallback;
	return GAppFiles != nullptr && GAppFiles->AppDir(&fallback, FALLBACK_FOLDER) == B_OK
		&& dir->SetTo(&fallback) == B_OK;
}
