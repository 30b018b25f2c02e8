/*
 * Wraps a std::string, its only state, as a value that copies and moves like one. The inline
 * overloads forward to a few members that do the work, so a change in Append or Compare reaches
 * the operators built on it. Text passed on as a C string ends at its first NUL, while copying a
 * BString keeps every byte.
 */
#pragma once
// A byte string that always holds a terminating NUL; String() is never null.
#include <string>

#include "platform/support/SupportDefs.h"

class BString {
public:
	BString() = default;
	// Not explicit, so a C string can be passed where a BString is expected; null gives an empty
	// string.
	BString(const char* text);
	BString(const char* text, int32 maxLength);
	BString(const BString& other) = default;
	BString(BString&& other) noexcept = default;
	~BString() = default;

	BString& operator=(const BString& other) = default;
	BString& operator=(BString&& other) noexcept = default;
	BString& operator=(const char* text);

	// The pointer holds only until the string next changes or is destroyed.
	const char* String() const { return mText.c_str(); }
	// Counts bytes, not characters: a letter that takes two bytes in UTF-8 counts as 2.
	int32 Length() const { return static_cast<int32>(mText.size()); }
	bool IsEmpty() const { return mText.empty(); }
	char ByteAt(int32 index) const;
	// Returns a copy of the byte, so the text cannot be changed through it.
	char operator[](int32 index) const { return ByteAt(index); }

	BString& SetTo(const char* text);
	BString& SetTo(const char* text, int32 maxLength);
	// Takes the text over and leaves from empty.
	BString& Adopt(BString& from);

	BString& operator+=(const char* text);
	BString& operator+=(const BString& text) { return *this += text.String(); }
	BString& operator+=(char c);
	BString& Append(const char* text);
	BString& Append(const char* text, int32 length);
	BString& Append(const BString& text) { return Append(text.String()); }
	BString& Append(char c, int32 count);
	BString& Prepend(const char* text);
	BString& Insert(const char* text, int32 position);

	BString& Truncate(int32 newLength);
	BString& Remove(int32 from, int32 length);
	BString& RemoveAll(const char* text);
	BString& ReplaceAll(char oldChar, char newChar);
	BString& ReplaceAll(const char* oldText, const char* newText);
	BString& ToLower();
	BString& ToUpper();

	// A match at the very start gives 0, so test the result against B_ERROR rather than for truth.
	int32 FindFirst(const char* text, int32 fromOffset = 0) const;
	int32 FindFirst(char c, int32 fromOffset = 0) const;
	int32 FindLast(const char* text) const;
	int32 FindLast(char c) const;

	// Copies `length` bytes starting at `from` into `into` and returns it.
	BString& CopyInto(BString& into, int32 from, int32 length) const;

	int Compare(const char* text) const;
	int Compare(const BString& text) const { return Compare(text.String()); }
	int ICompare(const char* text) const;

	// Null compares equal to an empty string.
	bool operator==(const char* text) const { return Compare(text) == 0; }
	bool operator==(const BString& text) const { return mText == text.mText; }
	bool operator!=(const char* text) const { return !(*this == text); }
	bool operator!=(const BString& text) const { return !(*this == text); }
	bool operator<(const BString& text) const { return Compare(text) < 0; }

	// Each operator returns the string, so text and numbers chain: "n" then 5 gives "n5".
	BString& operator<<(const char* text) { return Append(text); }
	BString& operator<<(const BString& text) { return Append(text); }
	BString& operator<<(char c) { return *this += c; }
	BString& operator<<(int32 value);
	BString& operator<<(uint32 value);
	BString& operator<<(int64 value);
	BString& operator<<(float value);

	// Refers to the text held here, without a copy, so it must not outlive this string.
	const std::string& Std() const { return mText; }

private:
	std::string mText;
};
