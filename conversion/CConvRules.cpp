/*
 * Tracks edits to a sorted list of rules as the difference between two copies: mRules as it is now
 * and mBase as last read or written. Save and Refresh work out that difference and replay it on
 * what the store holds at that moment, which keeps changes another process made in between. After
 * a successful Load or a Take both copies are alike and no edit is pending; Add, Remove and Clear
 * touch mRules alone.
 */
#include "conversion/CConvRules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "common/CAppFiles.h"
#include "common/Constants.h"
#include "registry/CMediaTypeList.h"
#include "registry/CTypeValue.h"
#include "scan/CFinding.h"
#include "settings/CPrefs.h"

namespace {

const char* const KEY_FROM = PREFS_CONV_FROM;
const char* const KEY_TO = PREFS_CONV_TO;

// The rules of one list that the other lacks, counted: a rule twice in one and
// once in the other is once in the result.
std::vector<CConvRules::TRule> Minus(const std::vector<CConvRules::TRule>& rules,
	const std::vector<CConvRules::TRule>& less)
{
	std::map<CConvRules::TRule, int> left;
	for (const CConvRules::TRule& rule : less)
		left[rule]++;
	std::vector<CConvRules::TRule> result;
	// With A twice in rules and once in less, the first A uses up the count and the second is
	// kept.
	for (const CConvRules::TRule& rule : rules) {
		if (left[rule] > 0)
			left[rule]--;
		else
			result.push_back(rule);
	}
	return result;
}

}

CConvRules::CConvRules(CPrefs* store)
	: mStore(store)
{
}

bool CConvRules::Load()
{
	mRules.clear();
	mBase.clear();
	if (mStore->Get() != B_OK)
		return false;
	const char* from = nullptr;
	const char* to = nullptr;
	for (int32 index = 0; mStore->FindString(KEY_FROM, index, &from) == B_OK
			&& mStore->FindString(KEY_TO, index, &to) == B_OK; index++)
		Add(from, to);
	mBase = mRules;
	return true;
}

void CConvRules::LoadOrPreset(bool trace)
{
	if (!Load())
		TakePreset(trace);
}

void CConvRules::TakePreset(bool trace)
{
	size_t length = 0;
	char* preset = GAppFiles != nullptr
		? GAppFiles->ResourceString(RES_PRESET_RULES, 0, &length) : nullptr;
	LoadPreset(preset, length, trace);
	delete[] preset;
}

std::vector<CConvRules::TRule> CConvRules::RulesOf(const BMessage& store, bool read)
{
	CConvRules rules(nullptr);
	if (!read) {
		rules.TakePreset(false);
		return rules.Rules();
	}
	const char* from = nullptr;
	const char* to = nullptr;
	for (int32 index = 0; store.FindString(KEY_FROM, index, &from) == B_OK
			&& store.FindString(KEY_TO, index, &to) == B_OK; index++)
		rules.Add(from, to);
	return rules.Rules();
}

std::vector<CConvRules::TRule> CConvRules::Merged(std::vector<TRule> rules) const
{
	// Say the base held A and B, this object now holds A and C, and the store holds A, B and D: B
	// goes, C comes and D stays, giving A, C, D. A removed rule that the store no longer has is
	// skipped.
	for (const TRule& gone : Minus(mBase, mRules)) {
		auto place = std::find(rules.begin(), rules.end(), gone);
		if (place != rules.end())
			rules.erase(place);
	}
	CConvRules merged(mStore);
	merged.mRules = std::move(rules);
	for (const TRule& added : Minus(mRules, mBase))
		merged.Add(added.first.c_str(), added.second.c_str());
	return merged.mRules;
}

void CConvRules::Take(std::vector<TRule> rules)
{
	mRules = std::move(rules);
	mBase = mRules;
}

bool CConvRules::Refresh()
{
	std::vector<TRule> onDisk = RulesOf(*mStore, mStore->Get() == B_OK);
	std::vector<TRule> merged = Merged(onDisk);
	const bool changed = merged != mRules;
	// The base becomes the store's rules, not the merged ones, so edits not yet saved still count
	// as edits at the next Save.
	mBase = std::move(onDisk);
	mRules = std::move(merged);
	return changed;
}

void CConvRules::LoadPreset(const char* data, size_t length, bool trace)
{
	mRules.clear();
	if (data == nullptr)
		return;
	// The copy ends with one more NUL, so a lone last from-type meets an
	// empty to-type.
	size_t position = 0;
	// For "a/b", "c/d" and "e/f", each with its NUL, length is 12: the first pair ends at 8, "e/f"
	// ends at 12, and its to-type is read from the extra NUL there, so Add refuses it.
	while (position < length) {
		const char* from = data + position;
		position += strlen(from) + 1;
		const char* to = data + (position < length ? position : length);
		position += strlen(to) + 1;
		if (trace)
			printf("> %s -> %s\n", from, to);
		Add(from, to);
	}
	if (trace)
		fflush(stdout);
	mBase = mRules;
}

status_t CConvRules::Save()
{
	std::vector<TRule> merged;
	const status_t status = mStore->Change([&](BMessage* onDisk, bool read) {
		merged = Merged(RulesOf(*onDisk, read));
		// Without the removal AddString would append the merged rules to the old ones.
		onDisk->RemoveName(KEY_FROM);
		onDisk->RemoveName(KEY_TO);
		for (const TRule& rule : merged) {
			onDisk->AddString(KEY_FROM, rule.first.c_str());
			onDisk->AddString(KEY_TO, rule.second.c_str());
		}
	});
	// A failed write leaves mBase alone, so the edits stay pending for the next Save.
	if (status == B_OK)
		Take(std::move(merged));
	return status;
}

bool CConvRules::FromUnregistered(const char* from, const CMediaTypeList& types)
{
	if (std::strcmp(from, CFinding::MISSING_TYPE) == 0)
		return false;
	std::string type, parameters;
	if (!CTypeValue::Split(from, &type, &parameters))
		type = from;
	return types.IsInvalid(type.c_str(), false) != 0;
}

CConvRules::TFault CConvRules::Fault(const char* from, const char* to, TRule* inTheWay) const
{
	if (std::strcmp(from, CFinding::MISSING_TYPE) != 0 && !CTypeValue::IsValueForm(from))
		return FAULT_FROM_FORM;
	if (!CTypeValue::IsWholeType(to))
		return FAULT_TO_FORM;
	if (std::strcmp(from, to) == 0)
		return FAULT_TO_ITSELF;
	// A from-type that differs from a rule's in letter case alone may have a
	// rule of its own to the same type: the case-sensitive check needs both.
	for (const TRule& rule : mRules) {
		if (!CTypeValue::SameButCase(rule.first.c_str(), from))
			continue;
		// Beside a rule image/a -> text/b, a new Image/A -> text/b passes, while Image/A -> text/c
		// is FAULT_OTHER_RULE.
		const bool same = rule.first == from && rule.second == to;
		if (same || rule.second != to) {
			*inTheWay = rule;
			return same ? FAULT_SAME_RULE : FAULT_OTHER_RULE;
		}
	}
	return FAULT_NONE;
}

bool CConvRules::Add(const char* from, const char* to)
{
	if (from == nullptr || to == nullptr || from[0] == '\0' || to[0] == '\0')
		return false;
	// upper_bound lands behind equal from-types. std::string compares bytes as strcmp does in
	// CConvList::AddEntry, so the page and the rules keep the same order.
	auto place = std::upper_bound(mRules.begin(), mRules.end(), std::string(from),
		[](const std::string& text, const TRule& rule) { return text < rule.first; });
	mRules.insert(place, TRule(from, to));
	return true;
}

int32 CConvRules::Remove(const char* from, const char* to)
{
	size_t before = mRules.size();
	// A stored rule removed here stays in mBase, which is how the next Save knows to take it out
	// of the store.
	mRules.erase(std::remove_if(mRules.begin(), mRules.end(), [&](const TRule& rule) {
		return rule.first == from && (to == nullptr || rule.second == to);
	}), mRules.end());
	return int32(before - mRules.size());
}
