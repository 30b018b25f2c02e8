#pragma once
// One registered top-level type ("application/") with its subtypes, kept in
// descending byte order so that rows inserted below the top-level row show
// them ascending.
#include "platform/interface/BStringItem.h"
#include "platform/support/BList.h"
#include "platform/support/BString.h"

class CMediaType : public BList {
public:
	// One registered subtype; its text is the name as registered, case kept.
	class CSubType : public BStringItem {
	public:
		CSubType(BString* name, BString* date);
		~CSubType() override;

		const char* NameLower() const { return mNameLower.String(); }
		const char* Date() const { return mDate.String(); }

		// Descending byte order of the texts (b compared with a).
		static int Compare(const CSubType** a, const CSubType** b);

	private:
		BString mNameLower;
		BString mDate;
	};

	CMediaType(BString* name, BString* date);
	~CMediaType() override;

	// Parses a subtype line "name|date" and inserts it in order; false when the
	// name is not a well-formed type name.
	bool Add(const char* text);

	const char* MediaType(bool caseSensitive) const;
	long MediaTypeLen() const { return mName.Length(); }
	const char* Date() const { return mDate.String(); }
	const char* SubTypeAt(long index, bool caseSensitive) const;
	const char* SubDateAt(long index) const;
	long CountSubTypes() const { return CountItems(); }

	// Splits "name|date" at its last "|" (date "????-??-??" when there is none,
	// or when it is the first byte) and tells whether the name passes the
	// syntax test.
	static bool ParseLine(const char* text, BString* name, BString* date);

	// A loader appends a whole run of lines and sorts once at the end: the
	// same order as sorting after each line, without the quadratic cost.
	bool Append(const char* text);
	void Sort();

private:
	CSubType* SubTypeAtIndex(long index) const;

	BString mName;
	BString mNameLower;
	BString mDate;
};
