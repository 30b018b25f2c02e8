/*
 * Edits and searches a std::string through int32 byte offsets and C strings. Null text counts as
 * empty when set or compared and adds nothing when appended or inserted. Edits at an offset
 * outside the text change nothing, and searches that fail return B_ERROR. Editing methods return
 * the string itself, so calls can be chained.
 */
#include "platform/support/BString.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

BString::BString(const char* text)
{
	SetTo(text);
}

BString::BString(const char* text, int32 maxLength)
{
	SetTo(text, maxLength);
}

BString& BString::operator=(const char* text)
{
	return SetTo(text);
}

char BString::ByteAt(int32 index) const
{
	// Reading at Length() gives 0, just as the terminating NUL would.
	if (index < 0 || index >= Length())
		return 0;
	return mText[index];
}

BString& BString::SetTo(const char* text)
{
	if (text == nullptr)
		mText.clear();
	else
		mText.assign(text);
	return *this;
}

BString& BString::SetTo(const char* text, int32 maxLength)
{
	// The old text goes first, so text must not point into this string.
	mText.clear();
	if (text != nullptr && maxLength > 0)
		mText.assign(text, strnlen(text, static_cast<size_t>(maxLength)));
	return *this;
}

BString& BString::Adopt(BString& from)
{
	// Swapping hands over the text without copying it; the clear then drops this string's old
	// text, which the swap put into from.
	mText.swap(from.mText);
	from.mText.clear();
	return *this;
}

BString& BString::operator+=(const char* text)
{
	return Append(text);
}

BString& BString::operator+=(char c)
{
	mText.push_back(c);
	return *this;
}

BString& BString::Append(const char* text)
{
	if (text != nullptr)
		mText.append(text);
	return *this;
}

BString& BString::Append(const char* text, int32 length)
{
	if (text != nullptr && length > 0)
		mText.append(text, strnlen(text, static_cast<size_t>(length)));
	return *this;
}

BString& BString::Append(char c, int32 count)
{
	if (count > 0)
		mText.append(static_cast<size_t>(count), c);
	return *this;
}

BString& BString::Prepend(const char* text)
{
	if (text != nullptr)
		mText.insert(0, text);
	return *this;
}

BString& BString::Insert(const char* text, int32 position)
{
	// A position equal to the length appends.
	if (text != nullptr && position >= 0 && position <= Length())
		mText.insert(static_cast<size_t>(position), text);
	return *this;
}

BString& BString::Truncate(int32 newLength)
{
	if (newLength < 0)
		newLength = 0;
	// Only shortens: a length beyond the end leaves the text as it is.
	if (newLength < Length())
		mText.resize(static_cast<size_t>(newLength));
	return *this;
}

BString& BString::Remove(int32 from, int32 length)
{
	// A length past the end is clipped by erase: removing 10 bytes from offset 4 of "abcdef"
	// leaves "abcd".
	if (from >= 0 && from < Length() && length > 0)
		mText.erase(static_cast<size_t>(from), static_cast<size_t>(length));
	return *this;
}

BString& BString::RemoveAll(const char* text)
{
	return ReplaceAll(text, "");
}

BString& BString::ReplaceAll(char oldChar, char newChar)
{
	for (char& c : mText) {
		if (c == oldChar)
			c = newChar;
	}
	return *this;
}

BString& BString::ReplaceAll(const char* oldText, const char* newText)
{
	// Empty text matches at every position, so the loop below could not finish.
	if (oldText == nullptr || *oldText == '\0')
		return *this;
	// A copy of its own stays intact while mText changes, and null becomes a plain removal.
	std::string replacement = newText != nullptr ? newText : "";
	size_t oldLength = strlen(oldText);
	size_t position = 0;
	while ((position = mText.find(oldText, position)) != std::string::npos) {
		mText.replace(position, oldLength, replacement);
		// Skipping what was just inserted keeps it from matching again: "a" to "aa" turns "aba"
		// into "aabaa" and ends.
		position += replacement.size();
	}
	return *this;
}

BString& BString::ToLower()
{
	for (char& c : mText) {
		// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 sequences stay
		// whole.
		if (c >= 'A' && c <= 'Z')
			c = static_cast<char>(c - 'A' + 'a');
	}
	return *this;
}

BString& BString::ToUpper()
{
	for (char& c : mText) {
		if (c >= 'a' && c <= 'z')
			c = static_cast<char>(c - 'a' + 'A');
	}
	return *this;
}

int32 BString::FindFirst(const char* text, int32 fromOffset) const
{
	if (text == nullptr || fromOffset < 0)
		return B_ERROR;
	// A start beyond the end finds nothing; empty text is found at the start offset itself.
	size_t found = mText.find(text, static_cast<size_t>(fromOffset));
	return found == std::string::npos ? B_ERROR : static_cast<int32>(found);
}

int32 BString::FindFirst(char c, int32 fromOffset) const
{
	if (fromOffset < 0)
		return B_ERROR;
	size_t found = mText.find(c, static_cast<size_t>(fromOffset));
	return found == std::string::npos ? B_ERROR : static_cast<int32>(found);
}

int32 BString::FindLast(const char* text) const
{
	if (text == nullptr)
		return B_ERROR;
	// Gives the start of the last match: "ab" in "abcab" is found at 3.
	size_t found = mText.rfind(text);
	return found == std::string::npos ? B_ERROR : static_cast<int32>(found);
}

int32 BString::FindLast(char c) const
{
	size_t found = mText.rfind(c);
	return found == std::string::npos ? B_ERROR : static_cast<int32>(found);
}

BString& BString::CopyInto(BString& into, int32 from, int32 length) const
{
	// Clearing the target would destroy the source, so copying into itself returns the whole
	// string and ignores the range.
	if (&into == this)
		return into;
	into.mText.clear();
	// A range outside the text leaves the target empty, and a length past the end is clipped.
	if (from >= 0 && from < Length() && length > 0)
		into.mText = mText.substr(static_cast<size_t>(from), static_cast<size_t>(length));
	return into;
}

int BString::Compare(const char* text) const
{
	// Compares byte by byte up to the first NUL, so the order is not that of any language.
	return strcmp(mText.c_str(), text != nullptr ? text : "");
}

int BString::ICompare(const char* text) const
{
	return strcasecmp(mText.c_str(), text != nullptr ? text : "");
}

BString& BString::operator<<(int32 value)
{
	mText += std::to_string(value);
	return *this;
}

BString& BString::operator<<(uint32 value)
{
	mText += std::to_string(value);
	return *this;
}

BString& BString::operator<<(int64 value)
{
	mText += std::to_string(value);
	return *this;
}

BString& BString::operator<<(float value)
{
	char buffer[64];
	// Keeps two decimals, so 1.5 becomes "1.50". The largest float has 39 digits before the point,
	// which fits the buffer.
	snprintf(buffer, sizeof buffer, "%.2f", value);
	mText += buffer;
	return *this;
}
