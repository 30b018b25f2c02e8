#pragma once
// One registered top-level type ("application/") with its subtypes, kept in
// descending byte order so that rows inserted below the top-level row show
// them ascending.
#include <vector>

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

	// Whether a subtype of that name is registered here, compared byte by
	// byte with the names as registered or with their lower-case forms. The
	// same answer as comparing with each one in turn, found by halving.
	bool HasSubType(const char* name, bool caseSensitive) const;

private:
	CSubType* SubTypeAtIndex(long index) const;
	bool SearchSubTypes(const char* name, bool caseSensitive) const;

	// The subtypes by their lower-case names, valid while mSorted.
	std::vector<const CSubType*> mByLowerName;
	bool mSorted = true;

	BString mName;
	BString mNameLower;
	BString mDate;
};
