#pragma once
// The conversion rules without their page: pairs of from- and to-type in the
// rule list's order (by from-type in byte order, equal ones as they were
// added), read from and written to their settings store, or taken from the
// preset. The conversion page and the command line both keep them here.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/support/SupportDefs.h"

class BMessage;
class CMediaTypeList;
class CPrefs;

class CConvRules {
public:
	typedef std::pair<std::string, std::string> TRule;

	// The store is not owned and must outlive this object (null: rules that
	// are never read or written).
	explicit CConvRules(CPrefs* store);

	// Reads the store: false, with no rules, when it cannot be read.
	bool Load();
	// Reads the store again (or the preset, without a file) and applies to
	// it the rules added and removed here since the last read or write:
	// whether the rules changed.
	bool Refresh();
	// Takes the preset: pairs of NUL-terminated strings; a lone last
	// from-type is dropped. With trace, each rule is printed as it is taken.
	void LoadPreset(const char* data, size_t length, bool trace);
	// The store's rules, else (no store to read) the program's preset.
	void LoadOrPreset(bool trace);
	// Writes the rules into the store, keeping its other values, as a
	// change of the rules the store holds now (or of the preset, without a
	// file): the rules added here since the last read or write are added to
	// them, those removed are removed, and the result is this object's rules.
	// Under the store's lock, so that writers in other processes lose
	// nothing: 0 or -1.
	status_t Save();

	// What stands against a new rule, as the command line refuses it: a
	// from-type that is no stored value's form (type/subtype, parameters
	// allowed, or the group of untyped files), a to-type that is no bare
	// type/subtype, a rule to the type itself, the same rule again, or a
	// rule from a from-type that has one to another type already (letter
	// case aside, as the case-insensitive check matches them).
	enum TFault {
		FAULT_NONE,
		FAULT_FROM_FORM,
		FAULT_TO_FORM,
		FAULT_TO_ITSELF,
		FAULT_SAME_RULE,
		FAULT_OTHER_RULE
	};
	// The fault; for the last two, inTheWay gets the rule that is there.
	TFault Fault(const char* from, const char* to, TRule* inTheWay) const;
	// Whether a from-type is marked as not registered, on the page and by
	// the command line (letter case aside): its type, without the
	// parameters it may carry, is not registered. The group of untyped files
	// names no type and is never marked.
	static bool FromUnregistered(const char* from, const CMediaTypeList& types);
	// Inserts after every rule of a smaller or equal from-type; false, adding
	// nothing, when a side is empty.
	bool Add(const char* from, const char* to);
	// Removes every rule of that from-type (and to-type, unless null); how
	// many went.
	int32 Remove(const char* from, const char* to);
	void Clear() { mRules.clear(); }
	const std::vector<TRule>& Rules() const { return mRules; }

private:
	// The rules a store holds, or the preset when it holds none.
	static std::vector<TRule> RulesOf(const BMessage& store, bool read);
	// This object's additions and removals applied to the rules.
	std::vector<TRule> Merged(std::vector<TRule> rules) const;
	void Take(std::vector<TRule> rules);
	// The program's preset rules.
	void TakePreset(bool trace);

	CPrefs* mStore;
	std::vector<TRule> mRules;
	// The rules as last read or written.
	std::vector<TRule> mBase;
};
