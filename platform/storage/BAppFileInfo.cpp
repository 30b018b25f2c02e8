/*
 * Keeps an application's signature and its list of supported types in attributes of its file, and
 * picks icons for it from the icon theme. SetTo hands the file to BNodeInfo, and the list and icon
 * methods then go by the mStatus inherited from there, so a file has to be set first. The type
 * list travels between the "types" strings of a message and one attribute value with a newline
 * between types.
 */
#include "platform/storage/BAppFileInfo.h"

#include <string>
#include <vector>

#include "platform/app/BMessage.h"
#include "platform/storage/BFile.h"
#include "platform/storage/IconTheme.h"

namespace {

constexpr const char* SIGNATURE_ATTR = "BEOS:APP_SIG";
constexpr const char* SUPPORTED_ATTR = "BEOS:FILE_TYPES";
constexpr const char* TYPES_FIELD = "types";

}  // namespace

BAppFileInfo::BAppFileInfo() = default;

BAppFileInfo::BAppFileInfo(BFile* file)
{
	SetTo(file);
}

BAppFileInfo::~BAppFileInfo() = default;

status_t BAppFileInfo::SetTo(BFile* file)
{
	return BNodeInfo::SetTo(file);
}

status_t BAppFileInfo::GetSignature(char* signature) const
{
	return ReadTextAttr(SIGNATURE_ATTR, signature);
}

status_t BAppFileInfo::SetSignature(const char* signature)
{
	return WriteTextAttr(SIGNATURE_ATTR, signature);
}

status_t BAppFileInfo::GetSupportedTypes(BMessage* types) const
{
	if (mStatus != B_OK)
		return mStatus;
	if (types == nullptr)
		return B_BAD_VALUE;
	// Read whole: a list rewritten longer while it is read must not lose its end.
	std::vector<char> value;
	status_t status = mNode->ReadAttrWhole(SUPPORTED_ATTR, &value);
	// Returned before the message is touched, so a failed read leaves its old "types" strings in
	// place.
	if (status != B_OK)
		return status;
	// One type a line; empty lines (a final newline, a stored NUL) hold none.
	types->RemoveName(TYPES_FIELD);
	std::string text(value.begin(), value.end());
	size_t start = 0;
	// "text/plain", a newline and "image/png" make 20 bytes: the first pass ends at 10 and moves
	// start to 11, the second finds no newline, ends at 20 and moves start to 21, which stops the
	// loop.
	while (start <= text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		std::string line = text.substr(start, end - start);
		while (!line.empty() && line.back() == '\0')
			line.pop_back();
		if (!line.empty())
			types->AddString(TYPES_FIELD, line.c_str());
		start = end + 1;
	}
	return B_OK;
}

status_t BAppFileInfo::SetSupportedTypes(const BMessage* types)
{
	if (mStatus != B_OK)
		return mStatus;
	if (types == nullptr)
		return B_BAD_VALUE;
	std::string lines;
	const char* type;
	for (int32 i = 0; types->FindString(TYPES_FIELD, i, &type) == B_OK; i++) {
		if (i > 0)
			lines += '\n';
		lines += type;
	}
	// An empty list is stored as no attribute at all. Removing one that was not there counts as
	// success, since the result is the same.
	if (lines.empty()) {
		status_t status = mNode->RemoveAttr(SUPPORTED_ATTR);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	ssize_t put = mNode->WriteAttr(SUPPORTED_ATTR, B_STRING_TYPE, 0, lines.data(), lines.size());
	return put < 0 ? static_cast<status_t>(put) : B_OK;
}

status_t BAppFileInfo::GetIcon(BBitmap* icon, icon_size which) const
{
	if (mStatus != B_OK)
		return mStatus;
	std::vector<std::string> names;
	char signature[B_MIME_TYPE_LENGTH];
	// A missing signature is no error here: the list then holds the generic executable icon alone,
	// which otherwise stands last as the fallback.
	if (GetSignature(signature) == B_OK)
		names = IconTheme::NamesForType(signature);
	names.push_back("application-x-executable");
	return IconTheme::FillIcon(names, icon, which);
}

status_t BAppFileInfo::GetIconForType(const char* type, BBitmap* icon, icon_size which) const
{
	if (mStatus != B_OK)
		return mStatus;
	return IconTheme::FillIcon(IconTheme::NamesForType(type), icon, which);
}
