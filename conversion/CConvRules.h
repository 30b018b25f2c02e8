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

class CPrefs;

class CConvRules {
public:
	typedef std::pair<std::string, std::string> TRule;

	// The store is not owned and must outlive this object.
	explicit CConvRules(CPrefs* store);

	// Reads the store: false, with no rules, when it cannot be read.
	bool Load();
	// Takes the preset: pairs of NUL-terminated strings; a lone last
	// from-type is dropped. With trace, each rule is printed as it is taken.
	void LoadPreset(const char* data, size_t length, bool trace);
	// The store's rules, else (no store to read) the program's preset.
	void LoadOrPreset(bool trace);
	// Writes the rules into the store, keeping its other values: 0 or -1.
	status_t Save();

	// Inserts after every rule of a smaller or equal from-type; false, adding
	// nothing, when a side is empty.
	bool Add(const char* from, const char* to);
	// Removes every rule of that from-type (and to-type, unless null); how
	// many went.
	int32 Remove(const char* from, const char* to);
	void Clear() { mRules.clear(); }
	const std::vector<TRule>& Rules() const { return mRules; }

private:
	CPrefs* mStore;
	std::vector<TRule> mRules;
};
