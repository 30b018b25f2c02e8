/*
 * Keeps one table row for each kind of finding and answers the questions about a kind by looking
 * up its row. Name, Subject and Error fall back to a default text for a number without a row, so
 * they do not return null. The table is constant, so several threads may ask at once.
 */
#include "scan/CFinding.h"

namespace {

struct TKind {
	CFinding::eKind kind;
	bool finding;  // a finding, not a record of what the run wrote
	const char* name;
	const char* subject;
	// Followed by the finding's own detail (the content's type, the reason).
	const char* error;
};

// Rows are matched by their kind, not by position, so their order is free.
const TKind KINDS[] = {
	{CFinding::eFile, true, "type", "File: ", "Illegal MIME type"},
	{CFinding::eApplSignature, true, "signature", "Application:  ", "Illegal Signature"},
	{CFinding::eApplSupportedType, true, "supported", "Application:  ",
		"Illegal MIME type in Supported Type list"},
	{CFinding::eContent, true, "content", "File: ", "Content is "},
	{CFinding::eMissing, true, "missing", "File: ", "File without MIME type"},
	{CFinding::eParameters, true, "parameters", "File: ", "MIME type with parameters"},
	{CFinding::eUnreadable, true, "unreadable", "Path:  ", ""},
	{CFinding::eUnwritable, true, "unwritable", "File: ", "Type could not be written: "},
	{CFinding::eConverted, false, "converted", "File: ", ""},
	{CFinding::eIdentified, false, "identified", "File: ", ""},
};

// Takes a plain number because IsFinding may be asked about one that is no kind, such as 0 or 11;
// null says so.
const TKind* Find(int32 kind)
{
	for (const TKind& known : KINDS) {
		if (known.kind == kind)
			return &known;
	}
	return nullptr;
}

}

const char* CFinding::Name(eKind kind)
{
	const TKind* known = Find(kind);
	return known != nullptr ? known->name : "type";
}

const char* CFinding::Subject(eKind kind)
{
	const TKind* known = Find(kind);
	return known != nullptr ? known->subject : "File: ";
}

const char* CFinding::Error(eKind kind)
{
	const TKind* known = Find(kind);
	return known != nullptr ? known->error : "";
}

bool CFinding::IsFinding(int32 value)
{
	const TKind* known = Find(value);
	// Kind 8 has a row but its flag is false, so it gives false just as an unknown number does.
	return known != nullptr && known->finding;
}
