/*
 * Holds one top-level type as a list that owns its subtypes, and answers whether a given subtype
 * is among them. ParseLine splits each line, Append stores the result and marks the order stale,
 * and Sort restores two orders: the list itself descending by registered name, and mByLowerName
 * ascending by lower-case name. HasSubType halves through one of them when they are current and
 * otherwise compares one by one, so it answers correctly even between Append and Sort.
 */
#include "registry/CMediaType.h"

#include <algorithm>
#include <cstring>

#include "platform/storage/BMimeType.h"

namespace {

// "?" "?" keeps the compiler from reading trigraphs in the date.
const char* const UNKNOWN_DATE = "????" "-" "??" "-" "??";

// The sort hands over the addresses of two list slots, not the items, hence the extra level of
// pointers.
int CompareItems(const void* a, const void* b)
{
	using CSubType = CMediaType::CSubType;
	return CSubType::Compare(
		const_cast<const CSubType**>(static_cast<const CSubType* const*>(a)),
		const_cast<const CSubType**>(static_cast<const CSubType* const*>(b)));
}

}

CMediaType::CSubType::CSubType(BString* name, BString* date)
	: BStringItem(name->String(), 0, true),
	  mNameLower(*name),
	  mDate(*date)
{
	mNameLower.ToLower();
}

CMediaType::CSubType::~CSubType() = default;

int CMediaType::CSubType::Compare(const CSubType** a, const CSubType** b)
{
	return strcmp((*b)->Text(), (*a)->Text());
}

CMediaType::CMediaType(BString* name, BString* date)
	: mName(*name),
	  mDate(*date)
{
	// The stored name always ends in a slash: "text" becomes "text/", and "text/" stays as it is.
	// MediaTypeLen counts that slash, and callers match prefixes with it.
	if (mName.IsEmpty() || mName.ByteAt(mName.Length() - 1) != '/')
		mName += '/';
	mNameLower = mName;
	mNameLower.ToLower();
}

CMediaType::~CMediaType()
{
	for (int32 i = 0; i < CountItems(); i++)
		delete static_cast<CSubType*>(ItemAtFast(i));
}

bool CMediaType::ParseLine(const char* text, BString* name, BString* date)
{
	name->SetTo(text);
	date->SetTo(UNKNOWN_DATE);
	// For "xml|2001-02-03" the bar is at 3, so the date starts at offset 4 and the name is cut to
	// "xml". The date itself is not checked.
	const int32 bar = name->FindLast('|');
	if (bar > 0) {
		date->SetTo(text + bar + 1);
		name->Truncate(bar);
	}
	return BMimeType::IsValid(name->String());
}

bool CMediaType::Add(const char* text)
{
	if (!Append(text))
		return false;
	Sort();
	return true;
}

bool CMediaType::Append(const char* text)
{
	BString name;
	BString date;
	if (!ParseLine(text, &name, &date))
		return false;
	AddItem(new CSubType(&name, &date));
	mSorted = false;
	return true;
}

void CMediaType::Sort()
{
	SortItems(CompareItems);
	// The index holds plain pointers to the list's items and owns nothing, so it is rebuilt whole
	// from the sorted list.
	mByLowerName.clear();
	for (int32 i = 0; i < CountItems(); i++)
		mByLowerName.push_back(static_cast<const CSubType*>(ItemAtFast(i)));
	std::stable_sort(mByLowerName.begin(), mByLowerName.end(),
		[](const CSubType* a, const CSubType* b) {
			return strcmp(a->NameLower(), b->NameLower()) < 0;
		});
	mSorted = true;
}

bool CMediaType::HasSubType(const char* name, bool caseSensitive) const
{
	if (mSorted)
		return SearchSubTypes(name, caseSensitive);
	for (long index = 0; index < CountItems(); index++) {
		if (strcmp(name, SubTypeAt(index, caseSensitive)) == 0)
			return true;
	}
	return false;
}

bool CMediaType::SearchSubTypes(const char* name, bool caseSensitive) const
{
	if (caseSensitive) {
		// The list itself is in descending order of the names as registered.
		int32 low = 0;
		int32 high = CountItems();
		while (low < high) {
			// Names before low are greater than the one sought, and those from high on are equal
			// or smaller. Low therefore ends at the first name not greater, or at the count when
			// there is none.
			const int32 middle = low + (high - low) / 2;
			if (strcmp(static_cast<const CSubType*>(ItemAtFast(middle))->Text(), name) > 0)
				low = middle + 1;
			else
				high = middle;
		}
		return low < CountItems()
			&& strcmp(static_cast<const CSubType*>(ItemAtFast(low))->Text(), name) == 0;
	}
	// Here name is compared with lower-case forms as it stands, so the caller has to fold it
	// first.
	const auto found = std::lower_bound(mByLowerName.begin(), mByLowerName.end(), name,
		[](const CSubType* subType, const char* text) {
			return strcmp(subType->NameLower(), text) < 0;
		});
	return found != mByLowerName.end() && strcmp((*found)->NameLower(), name) == 0;
}

const char* CMediaType::MediaType(bool caseSensitive) const
{
	return caseSensitive ? mName.String() : mNameLower.String();
}

CMediaType::CSubType* CMediaType::SubTypeAtIndex(long index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return static_cast<CSubType*>(ItemAtFast(static_cast<int32>(index)));
}

const char* CMediaType::SubTypeAt(long index, bool caseSensitive) const
{
	const CSubType* subType = SubTypeAtIndex(index);
	if (subType == nullptr)
		return nullptr;
	return caseSensitive ? subType->Text() : subType->NameLower();
}

const char* CMediaType::SubDateAt(long index) const
{
	const CSubType* subType = SubTypeAtIndex(index);
	return subType == nullptr ? nullptr : subType->Date();
}
