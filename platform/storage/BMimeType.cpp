/*
 * Holds a MIME type as text, either a full "text/plain" or a supertype such as "text", and looks
 * up its icon and description. SetTo accepts a string only after the static IsValid has checked
 * its syntax, so with mStatus at B_OK the other methods can rely on there being at most one slash
 * with a name on both sides. Icons come from IconTheme and descriptions from Qt's MIME database.
 */
#include "platform/storage/BMimeType.h"

#include <QByteArray>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>
#include <cstring>

#include "platform/storage/IconTheme.h"

namespace {

constexpr size_t MAX_NAME_LENGTH = 127;

bool IsLetterOrDigit(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsNameChar(char c)
{
	// strchr also finds the terminating NUL of its string, so without the first test the end of
	// the text would count as a name character.
	return IsLetterOrDigit(c) || (c != '\0' && strchr("!#$&-^_.+", c) != nullptr);
}

// One name of a type, from its first byte up to the end or a "/"; its length.
size_t NameLength(const char* name)
{
	if (!IsLetterOrDigit(name[0]))
		return 0;
	size_t length = 1;
	while (name[length] != '\0' && IsNameChar(name[length]))
		length++;
	return length;
}

}  // namespace

BMimeType::BMimeType() = default;

BMimeType::BMimeType(const char* type)
{
	SetTo(type);
}

BMimeType::~BMimeType() = default;

bool BMimeType::IsValid(const char* type)
{
	if (type == nullptr)
		return false;
	// For "text/plain" top is 4, the slash is at 4, sub is 5, and the 10 bytes are checked against
	// the buffer length. "text/" fails with sub 0, and "text/plain;x" fails because the name stops
	// at the semicolon and not at the end.
	size_t top = NameLength(type);
	if (top == 0 || top > MAX_NAME_LENGTH)
		return false;
	if (type[top] == '\0')
		return true;
	if (type[top] != '/')
		return false;
	const char* subtype = type + top + 1;
	size_t sub = NameLength(subtype);
	// The length limit holds for both names separately; the sum must also leave room for the NUL
	// in a buffer of B_MIME_TYPE_LENGTH bytes.
	return sub > 0 && sub <= MAX_NAME_LENGTH && subtype[sub] == '\0'
		&& top + 1 + sub < static_cast<size_t>(B_MIME_TYPE_LENGTH);
}

status_t BMimeType::SetTo(const char* type)
{
	Unset();
	if (!IsValid(type))
		return mStatus = B_BAD_VALUE;
	mType = type;
	return mStatus = B_OK;
}

void BMimeType::Unset()
{
	mType.clear();
	mStatus = B_NO_INIT;
}

const char* BMimeType::Type() const
{
	return mStatus == B_OK ? mType.c_str() : nullptr;
}

bool BMimeType::IsValid() const
{
	return mStatus == B_OK;
}

bool BMimeType::IsSupertypeOnly() const
{
	return mStatus == B_OK && mType.find('/') == std::string::npos;
}

status_t BMimeType::GetSupertype(BMimeType* supertype) const
{
	if (supertype == nullptr)
		return B_BAD_VALUE;
	if (mStatus != B_OK || IsSupertypeOnly())
		return mStatus != B_OK ? mStatus : B_BAD_VALUE;
	// substr makes a copy before SetTo clears anything, so supertype may be this same object.
	return supertype->SetTo(mType.substr(0, mType.find('/')).c_str());
}

bool BMimeType::operator==(const BMimeType& other) const
{
	// Types are compared without regard to case, though mType keeps the spelling it was given. Two
	// unset objects are equal.
	return mStatus == other.mStatus && strcasecmp(mType.c_str(), other.mType.c_str()) == 0;
}

bool BMimeType::operator==(const char* type) const
{
	return type != nullptr && mStatus == B_OK && strcasecmp(mType.c_str(), type) == 0;
}

status_t BMimeType::GetIcon(BBitmap* icon, icon_size which) const
{
	if (mStatus != B_OK)
		return mStatus;
	return IconTheme::FillIcon(IconTheme::NamesForType(mType.c_str()), icon, which);
}

status_t BMimeType::GetShortDescription(char* description) const
{
	if (description == nullptr)
		return B_BAD_VALUE;
	// Emptied before the other checks, so the caller has a valid string even when an error is
	// returned.
	description[0] = '\0';
	if (mStatus != B_OK)
		return mStatus;
	QMimeType known = QMimeDatabase().mimeTypeForName(QString::fromStdString(mType));
	if (!known.isValid())
		return B_ENTRY_NOT_FOUND;
	// Cut by bytes of UTF-8, not by characters, so that the text and its NUL fit a buffer of
	// B_MIME_TYPE_LENGTH bytes.
	QByteArray text = known.comment().toUtf8().left(B_MIME_TYPE_LENGTH - 1);
	memcpy(description, text.constData(), static_cast<size_t>(text.size()));
	description[text.size()] = '\0';
	return B_OK;
}
