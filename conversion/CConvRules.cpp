/*
 * Keeps the rules sorted in memory between a settings store and the code that uses them. Both ways
 * of loading pass through Add, which drops incomplete pairs and finds the place. Changes reach the
 * store only with Save, which writes the two sides as parallel lists, so that one index names both
 * halves of a rule.
 */
#include "conversion/CConvRules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/CAppFiles.h"
#include "common/Constants.h"
#include "settings/CPrefs.h"

namespace {

const char* const KEY_FROM = "Conversion From Type";
const char* const KEY_TO = "Conversion To Type";

}

CConvRules::CConvRules(CPrefs* store)
	: mStore(store)
{
}

bool CConvRules::Load()
{
	mRules.clear();
	if (mStore->Get() != B_OK)
		return false;
	const char* from = nullptr;
	const char* to = nullptr;
	for (int32 index = 0; mStore->FindString(KEY_FROM, index, &from) == B_OK
			&& mStore->FindString(KEY_TO, index, &to) == B_OK; index++)
		Add(from, to);
	return true;
}

void CConvRules::LoadOrPreset(bool trace)
{
	// A store that can be read but holds no rules counts as loaded, so a list the user emptied
	// does not bring the preset back.
	if (Load())
		return;
	size_t length = 0;
	char* preset = GAppFiles != nullptr
		? GAppFiles->ResourceString(RES_PRESET_RULES, 0, &length) : nullptr;
	LoadPreset(preset, length, trace);
	delete[] preset;
}

void CConvRules::LoadPreset(const char* data, size_t length, bool trace)
{
	mRules.clear();
	if (data == nullptr)
		return;
	// The copy ends with one more NUL, so a lone last from-type meets an
	// empty to-type.
	size_t position = 0;
	while (position < length) {
		const char* from = data + position;
		position += strlen(from) + 1;
		// If the last from-type has no NUL of its own, position is now length + 1; the limit keeps
		// to on the final NUL. "a/b" with length 3 gives position 4 and to = data + 3.
		const char* to = data + (position < length ? position : length);
		position += strlen(to) + 1;
		if (trace)
			printf("> %s -> %s\n", from, to);
		Add(from, to);
	}
	if (trace)
		fflush(stdout);
}

status_t CConvRules::Save()
{
	// Both lists go first, or the new values would be appended to the old ones.
	mStore->RemoveName(KEY_FROM);
	mStore->RemoveName(KEY_TO);
	for (const TRule& rule : mRules) {
		mStore->AddString(KEY_FROM, rule.first.c_str());
		mStore->AddString(KEY_TO, rule.second.c_str());
	}
	return mStore->Put();
}

bool CConvRules::Add(const char* from, const char* to)
{
	if (from == nullptr || to == nullptr || from[0] == '\0' || to[0] == '\0')
		return false;
	auto place = std::upper_bound(mRules.begin(), mRules.end(), std::string(from),
		[](const std::string& text, const TRule& rule) { return text < rule.first; });
	mRules.insert(place, TRule(from, to));
	return true;
}

int32 CConvRules::Remove(const char* from, const char* to)
{
	size_t before = mRules.size();
	mRules.erase(std::remove_if(mRules.begin(), mRules.end(), [&](const TRule& rule) {
		return rule.first == from && (to == nullptr || rule.second == to);
	}), mRules.end());
	return int32(before - mRules.size());
}
