/*
 * Lists and edits the conversion rules kept in their own settings store. Run loads the rules, or
 * the preset, before it looks at the action; 'add' and 'remove' change them in memory, Save writes
 * them, and List then prints the result. Each failure returns before Save or because of it, so the
 * list after a change shows rules that were written.
 */
#include "cli/CRulesCommand.h"

#include <algorithm>
#include <cstdio>

#include "cli/CCommandActions.h"
#include "cli/CCommandLine.h"
#include "common/Constants.h"
#include "conversion/CConvRules.h"
#include "platform/app/CommandLine.h"
#include "registry/CMediaTypeList.h"
#include "settings/CPrefs.h"

namespace {

// As the page's copy lays them out: from-types padded with full stops to
// the longest, then the page's red marks as words.
void List(const CConvRules& rules)
{
	CMediaTypeList types;
	types.LoadRegisteredTypes();
	size_t longest = 0;
	for (const CConvRules::TRule& rule : rules.Rules())
		longest = std::max(longest, rule.first.size());
	// The longest from-type was measured first, so the padding cannot go below zero. With a
	// longest of 10, "text/x" gets four full stops. Each side is checked on its own, so a rule can
	// carry both marks.
	for (const CConvRules::TRule& rule : rules.Rules()) {
		bool fromLegal = types.IsInvalid(rule.first.c_str()) == 0;
		bool toLegal = types.IsInvalid(rule.second.c_str()) == 0;
		std::printf("%s%s -> %s%s%s\n", rule.first.c_str(),
			std::string(longest - rule.first.size(), '.').c_str(), rule.second.c_str(),
			fromLegal ? "" : "   (from-type not registered)",
			toLegal ? "" : "   (to-type not registered)");
	}
}

}

int CRulesCommand::Run(const std::vector<std::string>& arguments)
{
	const std::string& name = arguments[0];
	CommandLine line(name.c_str(), "Lists, adds or removes the conversion rules (\"Conversion "
		"Rules\" in the settings\nfolder, else the built-in rules). A rule's type that is not "
		"registered is marked.");
	const CCommandActions actions({{"list", ""}, {"add", "FROM TO"}, {"remove", "FROM [TO]"}});
	std::vector<std::string> words;
	int exit = CCommandLine::EXIT_OK;
	const std::string action = actions.Read(&line, arguments, &words, &exit);
	if (action.empty())
		return exit;
	// Counts the action word too: 'remove FROM' gives 2, 'remove FROM TO' gives 3.
	size_t count = words.size();

	CPrefs store(PREFS_CONV, PREFS_FOLDER);
	CConvRules rules(&store);
	// Without a rules file the page starts from the preset, and so do we.
	rules.LoadOrPreset(false);
	if (action == "list") {
		List(rules);
		return CCommandLine::EXIT_OK;
	}
	if (action == "add") {
		if (!rules.Add(words[1].c_str(), words[2].c_str()))
			return CCommandLine::UsageError(name, "a rule needs a from-type and a to-type");
	} else if (rules.Remove(words[1].c_str(), count == 3 ? words[2].c_str() : nullptr) == 0) {
		// Zero rules removed is a failure, not a usage error: the command was well formed but
		// nothing matched. Nothing is saved then.
		CCommandLine::Complain(name, "no rule from \"" + words[1] + "\""
			+ (count == 3 ? " to \"" + words[2] + "\"" : std::string()));
		return CCommandLine::EXIT_FAILED;
	}
	if (rules.Save() != B_OK) {
		CCommandLine::Complain(name, "the rules could not be written");
		return CCommandLine::EXIT_FAILED;
	}
	// Shows the whole list after the change, on stdout as 'list' does.
	List(rules);
	return CCommandLine::EXIT_OK;
}
