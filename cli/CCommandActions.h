#pragma once
// The action words a command takes first ("config set KEY VALUE", "rules
// remove FROM [TO]"), from one table: the help's line, the usage error's
// text, and which action the given words name.
#include <initializer_list>
#include <string>
#include <vector>

class CommandLine;

class CCommandActions {
public:
	struct TAction {
		const char* name;
		// The words after the action as the help shows them; a word in
		// brackets may be left out ("FROM [TO]").
		const char* words;
	};

	// The first action is the one taken when no word is given; it takes none.
	CCommandActions(std::initializer_list<TAction> actions);

	// The actions as the command's argument in its help.
	void AddTo(CommandLine* line) const;
	// "list, get KEY, or unset KEY": what a usage error says.
	std::string Description() const;
	// The action the words name, when they are as many as it takes; empty
	// when they fit no action.
	std::string Match(const std::vector<std::string>& words) const;
	// Adds the actions to the command's line, parses its arguments
	// (arguments[0] its name) and gives the action their words name, the
	// words in words. Empty, with the exit code set, where the command ends
	// here: its help was asked for, or the words fit no action.
	std::string Read(CommandLine* line, const std::vector<std::string>& arguments,
		std::vector<std::string>* words, int* exit) const;

private:
	struct TForm {
		std::string name;
		// The action with its words: "set KEY VALUE".
		std::string text;
		size_t least;
		size_t most;
	};

	std::vector<TForm> mForms;
};
