/*
 * Lists and edits the stored conversion rules from the command line. Run reads the action, loads
 * the rules and hands "list" and "suggest" to helpers of their own. "add" and "remove" change the
 * rules in memory first, and only a successful Save makes the change last and lets the new list be
 * printed. A usage error or a failure returns before Save, so the stored rules stay as they were.
 */
#include "cli/CRulesCommand.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/CCommandActions.h"
#include "cli/CCommandLine.h"
#include "common/CSafeText.h"
#include "common/Constants.h"
#include "conversion/CConvRules.h"
#include "conversion/CRuleSuggestions.h"
#include "platform/app/CommandLine.h"
#include "registry/CMediaTypeList.h"
#include "scan/CFinding.h"
#include "settings/CPrefs.h"

namespace {

// As the page's copy lays them out: from-types padded with full stops to
// the longest, then what mark says of the rule.
void Print(const std::vector<CConvRules::TRule>& rules,
	const std::function<std::string(const CConvRules::TRule&)>& mark)
{
	// Two passes, as the width must be known before the first line goes out: with from-types of 3
	// and 10 characters, the shorter one gets 7 full stops and both arrows line up.
	size_t longest = 0;
	for (const CConvRules::TRule& rule : rules)
		longest = std::max(longest, rule.first.size());
	for (const CConvRules::TRule& rule : rules)
		std::printf("%s%s -> %s%s\n", rule.first.c_str(),
			std::string(longest - rule.first.size(), '.').c_str(), rule.second.c_str(),
			mark(rule).c_str());
}

// The page's red marks as words.
void List(const CConvRules& rules)
{
	CMediaTypeList types;
	types.LoadRegisteredTypes();
	Print(rules.Rules(), [&](const CConvRules::TRule& rule) {
		// The two sides are checked apart, so one line can carry both marks.
		return std::string(CConvRules::FromUnregistered(rule.first.c_str(), types)
			? "   (from-type not registered)" : "")
			+ (types.IsInvalid(rule.second.c_str(), false) == 0 ? "" : "   (to-type not registered)");
	});
}

std::string Quoted(const std::string& text)
{
	// The types come from the command line or the stored rules and may hold odd characters, so
	// they pass through CSafeText before they reach the terminal.
	return std::string("\"").append(CSafeText::Shown(text.c_str(), CSafeText::FOR_TERMINAL)).append("\"");
}

// Why the rule may not be added, in the program's words; empty when it may.
std::string Refusal(const CConvRules& rules, const std::string& from, const std::string& to)
{
	// Filled in by Fault; read only for FAULT_OTHER_RULE, where the rule in the way differs from
	// the one asked for and has to be named.
	CConvRules::TRule there;
	switch (rules.Fault(from.c_str(), to.c_str(), &there)) {
		case CConvRules::FAULT_NONE:
			return std::string();
		case CConvRules::FAULT_FROM_FORM:
			return "the from-type " + Quoted(from) + " is not of the form type/subtype (with "
				"parameters or without, or " + Quoted(CFinding::MISSING_TYPE) + ")";
		case CConvRules::FAULT_TO_FORM:
			return "the to-type " + Quoted(to) + " is not of the form type/subtype (without "
				"parameters)";
		case CConvRules::FAULT_TO_ITSELF:
			return "a rule from " + Quoted(from) + " to itself changes nothing";
		case CConvRules::FAULT_SAME_RULE:
			return "the rule from " + Quoted(from) + " to " + Quoted(to) + " is there already";
		case CConvRules::FAULT_OTHER_RULE:
			return "a rule from " + Quoted(there.first) + " to " + Quoted(there.second)
				+ " is there already; remove it first";
	}
	// A fault without a case above would end up here and count as no refusal, so a new TFault
	// value needs its own case.
	return std::string();
}

// Suggestions from the built-in list of 2000 name today's types as
// unregistered ones, and say so.
int Suggest(const std::string& name, CConvRules* rules, bool add)
{
	CMediaTypeList types;
	if (!types.LoadRegisteredTypes())
		CCommandLine::WarnBuiltInList(types.Newest());
	std::vector<CConvRules::TRule> suggestions = CRuleSuggestions::Find(types);
	if (!add) {
		// Without --add nothing is changed; the mark shows which suggestions --add would pass
		// over.
		Print(suggestions, [&](const CConvRules::TRule& rule) {
			return std::string(CRuleSuggestions::HasRuleFrom(rules->Rules(), rule.first)
				? "   (a rule for the from-type exists)" : "");
		});
		return CCommandLine::EXIT_OK;
	}
	std::vector<CConvRules::TRule> added;
	for (const CConvRules::TRule& rule : suggestions) {
		// Rules() is asked anew for each suggestion, so a rule added on an earlier turn counts
		// too: of two suggestions with the same from-type, only the first is added.
		if (!CRuleSuggestions::HasRuleFrom(rules->Rules(), rule.first)) {
			rules->Add(rule.first.c_str(), rule.second.c_str());
			added.push_back(rule);
		}
	}
	// With nothing to add the store is not written, and the command succeeds without printing a
	// rule.
	if (!added.empty() && rules->Save() != B_OK) {
		CCommandLine::Complain(name, "the rules could not be written");
		return CCommandLine::EXIT_FAILED;
	}
	// Printed after the save, so the output names only rules that were written.
	Print(added, [](const CConvRules::TRule&) { return std::string(); });
	return CCommandLine::EXIT_OK;
}

}

int CRulesCommand::Run(const std::vector<std::string>& arguments)
{
	const std::string& name = arguments[0];
	CommandLine line(name.c_str(), "Lists, adds or removes the conversion rules (\"Conversion "
		"Rules\" in the settings\nfolder, else the built-in rules). A rule's type that is not "
		"registered is marked.\nsuggest lists the rules the desktop's alias table offers: from "
		"a name the\nregistered list lacks to one it holds.");
	line.AddOption("add", "With suggest: add the suggested rules whose from-type has none yet.");
	const CCommandActions actions({{"list", ""}, {"add", "FROM TO"}, {"remove", "FROM [TO]"},
		{"suggest", ""}});
	std::vector<std::string> words;
	int exit = CCommandLine::EXIT_OK;
	const std::string action = actions.Read(&line, arguments, &words, &exit);
	if (action.empty())
		return exit;
	// The action itself is words[0], so "remove FROM TO" counts 3 and "remove FROM" counts 2. The
	// indexes used below rely on Read having held the words to the forms given above.
	size_t count = words.size();

	CPrefs store(PREFS_CONV, PREFS_FOLDER);
	CConvRules rules(&store);
	// Without a rules file the page starts from the preset, and so do we.
	rules.LoadOrPreset(false);
	// The option is declared for the whole command, so the parser takes it with any action; the
	// other actions refuse it here.
	if (line.IsSet("add") && action != "suggest")
		return CCommandLine::UsageError(name, "--add goes with suggest");
	if (action == "suggest")
		return Suggest(name, &rules, line.IsSet("add"));
	if (action == "list") {
		List(rules);
		return CCommandLine::EXIT_OK;
	}
	if (action == "add") {
		// Asked before Add, so a refused rule never gets into the list that is saved.
		const std::string refusal = Refusal(rules, words[1], words[2]);
		if (!refusal.empty())
			return CCommandLine::UsageError(name, refusal);
		rules.Add(words[1].c_str(), words[2].c_str());
	} else if (rules.Remove(words[1].c_str(), count == 3 ? words[2].c_str() : nullptr) == 0) {
		CCommandLine::Complain(name, "no rule from \"" + words[1] + "\""
			+ (count == 3 ? " to \"" + words[2] + "\"" : std::string()));
		return CCommandLine::EXIT_FAILED;
	}
	// Reached only by an "add" that was accepted or a "remove" that found at least one rule.
	if (rules.Save() != B_OK) {
		CCommandLine::Complain(name, "the rules could not be written");
		return CCommandLine::EXIT_FAILED;
	}
	List(rules);
	return CCommandLine::EXIT_OK;
}
