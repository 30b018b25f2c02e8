/*
 * Routes a command line to one of the subcommands in a table and gives those subcommands their
 * shared parsing, message and exit code helpers. Run sets up the core and standard output, then
 * RunCommand answers the help and version options itself or looks the first word up in the table.
 * A command it finds runs with GPrefsMain set, which exists only for the length of that call.
 * Commands come back here through Parse, ReadFormat and UsageError, whose exit codes they hand up
 * as their own result.
 */
#include "cli/CCommandLine.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "cli/CCheckCommand.h"
#include "cli/CCommandFiles.h"
#include "cli/CConfigCommand.h"
#include "cli/CRulesCommand.h"
#include "cli/CStandardOutput.h"
#include "cli/CTypesCommand.h"
#include "cli/CUpdateCommand.h"
#include "cli/CWatchCommand.h"
#include "common/BuildConfig.h"
#include "common/CSafeText.h"
#include "common/Constants.h"
#include "platform/app/CommandLine.h"
#include "settings/CPrefs.h"

namespace {

const char* const PROGRAM = PROGRAM_NAME;

struct Command {
	const char* name;
	const char* summary;
	// arguments[0] is the program and command name together, not a user's word; those start at
	// index 1.
	int (*run)(const std::vector<std::string>& arguments);
};

// The help lists the commands in this order. RunCommand also compares the name "update" literally,
// so renaming that entry means changing it there too.
const Command COMMANDS[] = {
	{"check", "check the MIME types of the files in folders or volumes", CCheckCommand::Run},
	{"watch", "judge each file in folders as it is written, until stopped", CWatchCommand::Run},
	{"update", "update the registered type list from IANA", CUpdateCommand::Run},
	{"types", "show the registered type list in use", CTypesCommand::Run},
	{"rules", "list, add, remove or suggest conversion rules", CRulesCommand::Run},
	{"config", "list, read or change the settings", CConfigCommand::Run},
};

const Command* Find(const char* name)
{
	for (const Command& command : COMMANDS) {
		if (std::strcmp(command.name, name) == 0)
			return &command;
	}
	return nullptr;
}

// Qt's own options, which the window takes (with one dash or two, and a
// value after "=" or as the next argument).
const char* const QT_OPTIONS[] = {"style", "stylesheet", "platform", "platformpluginpath",
	"platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle", "reverse",
	"session", "display", "geometry", "title", "name", "visual", "ncols", "cmap", "nograb",
	"dograb", "sync", "widgetcount", "qmljsdebugger", "fn", "font", "bg", "background", "fg",
	"foreground", "btn", "button", "im", "inputstyle", "testability"};

bool IsQtOption(const char* argument)
{
	// The argument must start with a dash. "--style=fusion" skips two characters and is cut at the
	// "=", leaving "style"; a lone "-" leaves an empty name, which matches no option.
	std::string name = argument + (argument[1] == '-' ? 2 : 1);
	name = name.substr(0, name.find('='));
	for (const char* option : QT_OPTIONS) {
		if (name == option)
			return true;
	}
	return false;
}

// QCommandLineParser's words in the program's own style: lower case, names
// in double quotes, no full stop ("Unknown option 'x'." is
// unknown option "x").
std::string InOurWords(std::string text)
{
	if (!text.empty() && text.back() == '.')
		text.pop_back();
	for (char& c : text) {
		if (c == '\'')
			c = '"';
	}
	if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
		text[0] = char(text[0] - 'A' + 'a');
	return text;
}

// Qt names an unknown option without its dashes ("bogus" for --bogus); the
// message shows it as it was typed, as the program's own options are.
std::string AsTyped(const std::string& message, const std::vector<std::string>& arguments)
{
	// This must match what InOurWords produces, lower case and double quotes included, so AsTyped
	// has to run after it.
	const std::string start = "unknown option \"";
	if (message.rfind(start, 0) != 0 || message.back() != '"')
		return message;
	const std::string name = message.substr(start.size(), message.size() - start.size() - 1);
	// Index 0 is the command's own name, and words after "--" are plain arguments, so neither can
	// be the option complained of.
	for (size_t i = 1; i < arguments.size() && arguments[i] != "--"; i++) {
		const std::string typed = arguments[i].substr(0, arguments[i].find('='));
		const size_t dashes = typed.find_first_not_of('-');
		// For "--bogus=3" typed is "--bogus" and dashes is 2, so "bogus" is compared with the
		// name. Zero dashes means a plain word; npos means an empty word or dashes alone.
		if (dashes > 0 && dashes != std::string::npos && typed.compare(dashes, std::string::npos,
			name) == 0)
			return start + CSafeText::Shown(typed.c_str(), CSafeText::FOR_TERMINAL) + "\"";
	}
	return message;
}

bool IsOneOf(const char* argument, std::initializer_list<const char*> names)
{
	for (const char* name : names) {
		if (std::strcmp(argument, name) == 0)
			return true;
	}
	return false;
}

void PrintHelp()
{
	std::printf("Usage: %s [COMMAND [OPTIONS] [ARGUMENTS]]\n"
		"Checks the MIME types that files carry in their extended attributes.\n"
		"Without a command, opens the window (Qt's options such as -style apply).\n\n"
		"Commands:\n", PROGRAM);
	// Names are padded to eight columns; a longer one would push its summary out of line.
	for (const Command& command : COMMANDS)
		std::printf("  %-8s %s\n", command.name, command.summary);
	std::printf("\nOptions:\n"
		"  -h, --help     show this help; COMMAND --help shows the command's\n"
		"  -v, --version  show the version\n\n"
		"Exit codes: 0 done and nothing found, 1 findings or failure, 2 usage error (a\n"
		"PATH that is not there or out of reach included), 130 stopped by Ctrl+C. See\n"
		"typewarden(1).\n");
}

}

const char* CCommandLine::Version()
{
	return PROGRAM_VERSION;
}

// Only the first argument decides. A word without a dash counts as a command even when the table
// lacks it, so that RunCommand can report it.
bool CCommandLine::IsCommand(int argc, char** argv)
{
	if (argc < 2)
		return false;
	// An option that is not Qt's is a usage error, with a display or without.
	return argv[1][0] != '-' || !IsQtOption(argv[1]);
}

int CCommandLine::Run(int argc, char** argv)
{
	CommandLine::StartCore(argc, argv);
	CStandardOutput::Take();
	return CStandardOutput::Finish(RunCommand(argc, argv));
}

// Reads argv[1] unchecked, so it needs the argc of at least 2 that IsCommand tests for.
int CCommandLine::RunCommand(int argc, char** argv)
{
	const char* first = argv[1];
	if (IsOneOf(first, {"-h", "--help", "-help"})) {
		PrintHelp();
		return EXIT_OK;
	}
	if (IsOneOf(first, {"-v", "--version", "-version"})) {
		std::printf("%s %s\nCopyright (c) the Typewarden developers.\nLicense: MIT "
			"<https://opensource.org/license/mit>.\nThis is free software: you are free to change "
			"and redistribute it.\nThere is NO WARRANTY, to the extent permitted by law.\n",
			PROGRAM, Version());
		return EXIT_OK;
	}
	// Help and version start with a dash as well, so they have to be handled before this test.
	if (first[0] == '-') {
		std::fprintf(stderr, "%s: unknown option \"%s\"\nTry '%s --help'.\n", PROGRAM,
			CSafeText::Shown(first, CSafeText::FOR_TERMINAL).c_str(), PROGRAM);
		return EXIT_USAGE;
	}
	const Command* command = Find(first);
	if (command == nullptr) {
		std::fprintf(stderr, "%s: unknown command \"%s\"\nTry '%s --help'.\n", PROGRAM,
			CSafeText::Shown(first, CSafeText::FOR_TERMINAL).c_str(), PROGRAM);
		return EXIT_USAGE;
	}
	std::vector<std::string> arguments{std::string(PROGRAM) + " " + command->name};
	for (int i = 2; i < argc; i++)
		arguments.push_back(argv[i]);

	// Output into a closed pipe ("typewarden check / | head") ends the command
	// as it ends other tools; the update keeps the signal off for its sockets.
	if (std::strcmp(command->name, "update") != 0)
		signal(SIGPIPE, SIG_DFL);
	// The settings the commands read and change; no window is made.
	CCommandFiles files;
	GPrefsMain = new CPrefs(PREFS_MAIN, PREFS_FOLDER);
	GPrefsMain->Get();
	// The result is kept in a variable so that the settings can be deleted before returning.
	int exit = command->run(arguments);
	delete GPrefsMain;
	GPrefsMain = nullptr;
	return exit;
}

// False means the command ends here with the code in exit; on true, exit is left untouched.
bool CCommandLine::Parse(CommandLine* line, const std::vector<std::string>& arguments, int* exit)
{
	line->AddOption("h,help", "Show this help.");
	// Errors come before help: an unknown option next to --help still ends as a usage error.
	if (!line->Parse(arguments)) {
		*exit = UsageError(arguments[0], AsTyped(InOurWords(line->Error()), arguments));
		return false;
	}
	if (line->IsSet("help")) {
		std::fputs(line->HelpText().c_str(), stdout);
		*exit = EXIT_OK;
		return false;
	}
	return true;
}

// An absent option means text. The comparison is exact, so "JSON" is refused.
int CCommandLine::ReadFormat(const std::string& command, const CommandLine& line,
	std::string* format)
{
	*format = line.IsSet("format") ? line.Value("format") : "text";
	if (*format != "text" && *format != "json")
		return UsageError(command, "--format is text or json, not \"" + *format + "\"");
	return EXIT_OK;
}

// Returns the code so that a caller can report and return in one statement. The message is printed
// as given; escaping a user's text is up to the caller.
int CCommandLine::UsageError(const std::string& command, const std::string& message)
{
	std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", command.c_str(), message.c_str(),
		command.c_str());
	return EXIT_USAGE;
}

void CCommandLine::WarnBuiltInList(const std::string& newest)
{
	std::fprintf(stderr, "%s: using the built-in type list of %s; run \"%s update\" for IANA's "
		"current one\n", PROGRAM, newest.c_str(), PROGRAM);
}

// Unlike UsageError, it adds no help hint and leaves the exit code to the caller.
void CCommandLine::Complain(const std::string& command, const std::string& message)
{
	std::fprintf(stderr, "%s: %s\n", command.c_str(), message.c_str());
}
