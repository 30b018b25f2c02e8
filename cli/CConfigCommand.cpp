#include "cli/CConfigCommand.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>

#include "cli/CCommandActions.h"
#include "cli/CCommandLine.h"
#include "common/Constants.h"
#include "platform/app/CommandLine.h"
#include "settings/CPrefs.h"

namespace {

// Where list's values begin: after the key's and the type's columns.
constexpr size_t LIST_VALUE_COLUMN = 36 + 1 + 6 + 1;

// The keys of the main store, which this command keeps.
bool OfMainStore(const CSetting& setting)
{
	return std::string(setting.mStore) == PREFS_MAIN;
}

const CSetting* Known(const std::string& name)
{
	const CSetting* setting = CSetting::Find(name);
	return setting != nullptr && OfMainStore(*setting) ? setting : nullptr;
}

CSetting::TType TypeOfCode(type_code code)
{
	switch (code) {
		case B_BOOL_TYPE:
			return CSetting::eBool;
		case B_INT32_TYPE:
			return CSetting::eInt32;
		case B_RECT_TYPE:
			return CSetting::eRect;
	}
	return CSetting::eString;
}

// The key's entry: the table's, else one made after the stored field, so
// that values of keys the program does not know are kept in their type.
bool Entry(const CPrefs& store, const std::string& name, CSetting* entry)
{
	if (const CSetting* known = Known(name)) {
		*entry = *known;
		return true;
	}
	type_code type = 0;
	if (store.GetInfo(name.c_str(), &type) != B_OK)
		return false;
	*entry = CSetting{.mKey = name.c_str(), .mType = TypeOfCode(type)};
	return type == B_BOOL_TYPE || type == B_INT32_TYPE || type == B_RECT_TYPE
		|| type == B_STRING_TYPE;
}

// Why the value does not fit: its type, or the values of the type the key
// takes.
std::string Refusal(const CSetting& setting, const std::string& value)
{
	const bool ofType = setting.mType == CSetting::eString
		|| (setting.mType == CSetting::eInt32 && CSetting{.mKey = "", .mType = CSetting::eInt32}
			.ParseInt32(value, nullptr));
	if (ofType)
		return std::string("\"").append(setting.mKey) + "\" is " + setting.Takes() + ", not \""
			+ value + "\"";
	const CSetting plain{.mKey = "", .mType = setting.mType};
	return std::string("\"").append(setting.mKey) + "\" is of type " + setting.TypeName() + " ("
		+ plain.Takes() + "), not \"" + value + "\"";
}

// A value of several lines (a list) goes on under the column of values.
std::string InColumn(std::string value)
{
	for (size_t at = value.find('\n'); at != std::string::npos; at = value.find('\n', at + 1))
		value.insert(at + 1, LIST_VALUE_COLUMN, ' ');
	return value;
}

void List(const CPrefs& store)
{
	std::string value;
	for (const CSetting* setting = CSetting::Begin(); setting != CSetting::End(); setting++) {
		if (!OfMainStore(*setting))
			continue;
		bool stored = CSetting::Stored(store, setting->mKey, setting->Code(), &value);
		if (stored && setting->mSecret)
			value = "(set; 'get' shows it)";
		std::printf("%-36s %-6s %s%s\n", setting->mKey, setting->TypeName(),
			InColumn(stored ? value : setting->DefaultText()).c_str(), stored ? "" : "  (default)");
	}
	// Values of keys the program does not know, kept as they are.
	const char* name;
	type_code type;
	for (int32 i = 0; store.GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++) {
		if (Known(name) == nullptr)
			std::printf("%-36s %-6s %s\n", name, CSetting{.mKey = name, .mType = TypeOfCode(type)}
				.TypeName(), CSetting::Stored(store, name, type, &value) ? InColumn(value).c_str()
				: "(not shown)");
	}
}

// Every key with what it takes, its default and its help, for --help.
std::string KeysHelp()
{
	std::string text = "\n\nKeys:";
	for (const CSetting* setting = CSetting::Begin(); setting != CSetting::End(); setting++) {
		if (OfMainStore(*setting))
			text += std::string("\n  ") + setting->mKey + " (" + setting->TypeName() + ": "
				+ setting->Takes() + "; default " + setting->DefaultText() + ")\n      "
				+ setting->mHelp;
	}
	return text;
}

// The value of "set" without one on the line: standard input (its last line
// break dropped), or a prompt on the terminal that does not show what is
// typed.
void ReadValue(const CSetting& setting, bool fromStdin, std::string* value)
{
	termios saved{};
	if (!fromStdin) {
		// Echo goes off before the prompt shows: what is typed after the prompt
		// is never thrown away by the flush of what came before it.
		const bool quiet = tcgetattr(STDIN_FILENO, &saved) == 0;
		if (quiet) {
			termios hidden = saved;
			hidden.c_lflag &= ~tcflag_t(ECHO);
			tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
		}
		std::fprintf(stderr, "%s: ", setting.mKey);
		std::fflush(stderr);
		std::getline(std::cin, *value);
		if (quiet)
			tcsetattr(STDIN_FILENO, TCSANOW, &saved);
		std::fputc('\n', stderr);
		return;
	}
	value->assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
	if (!value->empty() && value->back() == '\n')
		value->pop_back();
	if (!value->empty() && value->back() == '\r')
		value->pop_back();
}

}

int CConfigCommand::Run(const std::vector<std::string>& arguments)
{
	const std::string& name = arguments[0];
	const std::string description = "Lists, reads or changes the settings (\"Settings\" in the "
		"settings folder).\nA value must be of the key's type: bool (true or false), int32, "
		"rect\n(left,top,right,bottom), string or list (one a line). Without a VALUE, set "
		"reads it\nfrom standard input (--stdin), or for a password asks for it on the "
		"terminal\nwithout showing it."
		+ KeysHelp();
	CommandLine line(name.c_str(), description.c_str());
	line.AddOption("stdin", "set: read the value from standard input (keeps it out of the "
		"process list).");
	const CCommandActions actions({{"list", ""}, {"get", "KEY"}, {"set", "KEY [VALUE]"},
		{"unset", "KEY"}});
	std::vector<std::string> words;
	int exit = CCommandLine::EXIT_OK;
	const std::string action = actions.Read(&line, arguments, &words, &exit);
	if (action.empty())
		return exit;

	CPrefs* store = GPrefsMain;
	if (action == "list") {
		List(*store);
		return CCommandLine::EXIT_OK;
	}
	const std::string& key = words[1];
	const CSetting* known = Known(key);
	const bool prompt = known != nullptr && known->mSecret && isatty(STDIN_FILENO);
	if (action == "set" && words.size() == 2 && !line.IsSet("stdin") && !prompt)
		return CCommandLine::UsageError(name, known == nullptr ? actions.Description()
			: "set \"" + key + "\" needs a VALUE or --stdin");
	CSetting setting{.mKey = ""};
	if (!Entry(*store, key, &setting))
		return CCommandLine::UsageError(name, "no key \"" + key + "\" ('config list' shows them)");
	if (action == "get") {
		std::string value;
		if (!CSetting::Stored(*store, key.c_str(), setting.Code(), &value)) {
			if (Known(key) == nullptr)
				return CCommandLine::UsageError(name, "the value of \"" + key + "\" is not shown");
			value = setting.DefaultText();
		}
		std::printf("%s\n", value.c_str());
		return CCommandLine::EXIT_OK;
	}
	if (action == "set") {
		std::string value;
		if (words.size() == 3 && line.IsSet("stdin"))
			return CCommandLine::UsageError(name, "a VALUE or --stdin, not both");
		if (words.size() == 3)
			value = words[2];
		else
			ReadValue(setting, line.IsSet("stdin"), &value);
		if (!setting.Store(store, value))
			return CCommandLine::UsageError(name, Refusal(setting, value));
	} else
		store->RemoveName(key.c_str());
	if (store->Put() != B_OK) {
		CCommandLine::Complain(name, "the settings could not be written");
		return CCommandLine::EXIT_FAILED;
	}
	return CCommandLine::EXIT_OK;
}
