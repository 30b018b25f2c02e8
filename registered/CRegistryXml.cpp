/*
 * Turns the registry's XML into list text while its blocks are still arriving. Add feeds a block
 * to the stream parser and Parse drains the events it yields; Start, End and Characters move
 * mPlace through the nested elements and collect one record at a time. Finish comes once after the
 * last block and decides whether the text may be used. Any failure is final: the reason stays and
 * later calls return false.
 */
#include "registered/CRegistryXml.h"

#include <cstring>

#include "platform/net/CXmlStream.h"
#include "platform/storage/BMimeType.h"
#include "registry/CMediaTypeList.h"

namespace {

const char* const IANA_NAMESPACE = "http://www.iana.org/assignments";
const char* const ROOT_ID = "media-types";
const char* const NO_DATE = "\?\?\?\?-\?\?-\?\?";
const char* const NOT_THE_REGISTRY = "not the IANA registry format";

bool IsBlank(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

BString Trimmed(const BString& text)
{
	int32 start = 0;
	int32 end = text.Length();
	while (start < end && IsBlank(text[start]))
		start++;
	// Stops at start, so text of nothing but blanks gives an empty string.
	while (end > start && IsBlank(text[end - 1]))
		end--;
	BString result;
	return text.CopyInto(result, start, end - start);
}

// "YYYY-MM-DD", else empty: a date we cannot compare is no date.
BString Date(const BString& text)
{
	if (text.Length() != 10)
		return BString();
	for (int32 index = 0; index < 10; index++) {
		const char c = text[index];
		if ((index == 4 || index == 7) ? c != '-' : (c < '0' || c > '9'))
			return BString();
	}
	return text;
}

void Count(std::atomic<int32>* counter)
{
	if (counter != nullptr)
		counter->fetch_add(1);
}

}

CRegistryXml::CRegistryXml(std::atomic<int32>* foundTop, std::atomic<int32>* foundSub)
	: mXml(std::make_unique<CXmlStream>()), mFoundTop(foundTop), mFoundSub(foundSub)
{
}

CRegistryXml::~CRegistryXml() = default;

bool CRegistryXml::Add(const char* data, size_t size)
{
	// After a failure no more data is parsed, and the false lets the caller break off its
	// download.
	if (!mFailure.IsEmpty())
		return false;
	mXml->AddData(data, size);
	return Parse();
}

bool CRegistryXml::Finish()
{
	if (!mFailure.IsEmpty())
		return false;
	mXml->EndData();
	if (!Parse())
		return false;
	if (mPlace != DONE)
		return Fail("the document ends too early");
	if (mTypes == 0)
		return Fail("it holds no media types");
	// A well-formed document can still be cut down or be another list, so the standard top-level
	// types must be there too.
	if (const char* lacked = CMediaTypeList::LackedStandardType(mText.String())) {
		const BString why = BString(NOT_THE_REGISTRY) << " (it lacks the top-level type \""
			<< lacked << "\")";
		return Fail(why.String());
	}
	return true;
}

bool CRegistryXml::Fail(const char* why)
{
	// Keeps the first reason. The result is false so that callers can fail and return in one
	// statement.
	if (mFailure.IsEmpty())
		mFailure = why;
	return false;
}

bool CRegistryXml::Parse()
{
	for (;;) {
		switch (mXml->Next()) {
		case CXmlStream::XML_NEED_DATA:
			// The place and the half-read record stay in members, so the next block may continue
			// in the middle of an element.
			return true;
		case CXmlStream::XML_START:
			if (!Start())
				return false;
			break;
		case CXmlStream::XML_END:
			if (!End())
				return false;
			break;
		case CXmlStream::XML_TEXT:
			Characters();
			break;
		case CXmlStream::XML_DONE:
			return true;
		case CXmlStream::XML_ERROR:
			return Fail(mXml->Error().String());
		}
	}
}

bool CRegistryXml::Start()
{
	const auto is = [this](const char* name) { return mXml->IsElement(IANA_NAMESPACE, name); };
	if (mPlace == OUTSIDE) {
		if (!is("registry") || mXml->Attribute("id") != ROOT_ID)
			return Fail(NOT_THE_REGISTRY);
		mPlace = IN_ROOT;
		return true;
	}
	// Counts the depth inside an element that is passed over. An unknown element with a "name"
	// child takes it to 1, then 2, and the two ends bring it back to 0, so that child is never
	// taken for the record's name.
	if (mIgnored > 0) {
		mIgnored++;
		return true;
	}
	if (mPlace == IN_ROOT && is("registry")) {
		StartType();
	} else if (mPlace == IN_TYPE && is("record")) {
		StartRecord();
	} else if (mPlace == IN_RECORD && is("name")) {
		// Only the first template of a record is read; a later one falls to the ignored branch.
		mPlace = IN_NAME;
	} else if (mPlace == IN_RECORD && !mHasTemplate && is("file")
		&& mXml->Attribute("type") == "template") {
		mHasTemplate = true;
		mPlace = IN_TEMPLATE;
	} else {
		mIgnored++;
	}
	return true;
}

bool CRegistryXml::End()
{
	if (mIgnored > 0) {
		mIgnored--;
		return true;
	}
	switch (mPlace) {
	case IN_NAME:
	case IN_TEMPLATE:
		mPlace = IN_RECORD;
		break;
	case IN_RECORD:
		EndRecord();
		mPlace = IN_TYPE;
		break;
	case IN_TYPE:
		mPlace = IN_ROOT;
		return EndType();
	case IN_ROOT:
		mPlace = DONE;
		break;
	default:
		break;
	}
	return true;
}

void CRegistryXml::Characters()
{
	if (mIgnored > 0)
		return;
	// Appended rather than assigned, because a child element splits the text around it into
	// separate events.
	if (mPlace == IN_NAME)
		mRecordName << mXml->Text();
	else if (mPlace == IN_TEMPLATE)
		mRecordTemplate << mXml->Text();
}

void CRegistryXml::StartType()
{
	mPlace = IN_TYPE;
	mTypeName = Trimmed(mXml->Attribute("id"));
	// Only a name that can stand as a top-level type counts; the rest (and
	// all it holds) is passed over.
	mTypeValid = mTypeName.FindFirst('/') < 0 && BMimeType::IsValid(mTypeName.String());
	mTypeNewest = "";
	// The head line carries the newest date of all the type's records, known only at the end. Its
	// position is kept here and EndType inserts it before the subtypes written since.
	mTypeStart = mText.Length();
	mTypeRecords = 0;
	if (mTypeValid)
		Count(mFoundTop);
}

// IANA's sub-registries all hold records: one without is no registry of
// theirs (a document nested deep with no record would else become a list
// of empty types).
bool CRegistryXml::EndType()
{
	// Tested before mTypeValid, so a type that is passed over must hold a record too.
	if (mTypeRecords == 0)
		return Fail(NOT_THE_REGISTRY);
	if (!mTypeValid)
		return true;
	BString head;
	head << "### " << mTypeName << "|"
		<< (mTypeNewest.IsEmpty() ? BString(NO_DATE) : mTypeNewest) << "\n";
	mText.Insert(head.String(), mTypeStart);
	mTypes++;
	return true;
}

void CRegistryXml::StartRecord()
{
	mPlace = IN_RECORD;
	mTypeRecords++;
	mRecordDate = Date(mXml->Attribute("date"));
	const BString updated = Date(mXml->Attribute("updated"));
	// The form YYYY-MM-DD sorts by date.
	for (const BString& date : {mRecordDate, updated}) {
		// An empty date sorts before all others and so never wins. A record dated 2001-05-02 and
		// updated 2014-08-20 offers the later day to the type's head, but its own line keeps
		// 2001-05-02.
		if (mTypeNewest < date)
			mTypeNewest = date;
	}
	mRecordName = "";
	mRecordTemplate = "";
	mHasTemplate = false;
}

void CRegistryXml::EndRecord()
{
	if (!mTypeValid)
		return;
	const BString sub = RecordSubtype();
	BString type(mTypeName);
	type << "/" << sub;
	if (sub.IsEmpty() || !BMimeType::IsValid(type.String()))
		return;
	mText << sub << "|" << (mRecordDate.IsEmpty() ? BString(NO_DATE) : mRecordDate)
		<< "\n";
	Count(mFoundSub);
}

BString CRegistryXml::RecordSubtype() const
{
	BString prefix(mTypeName);
	prefix << "/";
	const BString file = Trimmed(mRecordTemplate);
	BString sub;
	// The template must be longer than the prefix: under type "text", "text/csv" gives "csv",
	// while a bare "text/" falls back to the record's name.
	if (file.Length() > prefix.Length()
		&& strncmp(file.String(), prefix.String(), prefix.Length()) == 0)
		return Trimmed(file.CopyInto(sub, prefix.Length(), file.Length() - prefix.Length()));
	// The name up to its first blank: "vnd.example - DEPRECATED ..." names
	// vnd.example.
	const BString name = Trimmed(mRecordName);
	int32 end = 0;
	while (end < name.Length() && !IsBlank(name[end]))
		end++;
	return name.CopyInto(sub, 0, end);
}
