/*
 * Derives the help, the usage text and the matching of action words from one table. The
 * constructor turns each entry into a TForm with its word limits; Read then adds the forms to the
 * command line, parses it and lets Match pick the action.
 */
#include "cli/CCommandActions.h"

#include <sstream>

#include "cli/CCommandLine.h"
#include "platform/app/CommandLine.h"

CCommandActions::CCommandActions(std::initializer_list<TAction> actions)
{
	for (const TAction& action : actions) {
		TForm form{action.name, action.name, 0, 0};
		if (action.words[0] != '\0')
			form.text += std::string(" ") + action.words;
		// Counts the words an action takes: "FROM [TO]" gives least 1 and most 2, so "remove" fits
		// with one or two words after it.
		std::istringstream words(action.words);
		for (std::string word; words >> word;) {
			form.most++;
			if (word[0] != '[')
				form.least++;
		}
		mForms.push_back(form);
	}
}

void CCommandActions::AddTo(CommandLine* line) const
{
	std::string syntax;
	for (const TForm& form : mForms)
		syntax += (syntax.empty() ? "" : " | ") + form.text;
	line->AddArgument("action", (Description() + ".").c_str(), syntax.c_str());
}

std::string CCommandActions::Description() const
{
	std::string text;
	for (size_t i = 0; i < mForms.size(); i++) {
		if (i > 0)
			text += i + 1 == mForms.size() ? ", or " : ", ";
		text += mForms[i].text;
	}
	return text;
}

std::string CCommandActions::Match(const std::vector<std::string>& words) const
{
	if (words.empty())
		return mForms.empty() ? std::string() : mForms[0].name;
	for (const TForm& form : mForms) {
		// The action word itself is not counted: "set KEY VALUE" has 3 words and 2 given.
		size_t given = words.size() - 1;
		if (words[0] == form.name && given >= form.least && given <= form.most)
			return form.name;
	}
	return std::string();
}

std::string CCommandActions::Read(CommandLine* line, const std::vector<std::string>& arguments,
	std::vector<std::string>* words, int* exit) const
{
	AddTo(line);
	*exit = CCommandLine::EXIT_OK;
	if (!CCommandLine::Parse(line, arguments, exit))
		return std::string();
	*words = line->Arguments();
	// An action that fits leaves the exit code at EXIT_OK.
	const std::string action = Match(*words);
	if (action.empty())
		*exit = CCommandLine::UsageError(arguments[0], Description());
	return action;
}
