#pragma once
// The command line: "typewarden COMMAND ..." runs one command without a
// window, on Qt's core application (no display, no GUI plugin, and never the
// hand-over to a running window); anything else opens the window.
#include <string>
#include <vector>

class CommandLine;

class CCommandLine {
public:
	// The exit codes of every command.
	enum TExit {
		EXIT_OK = 0,        // done; nothing found
		EXIT_FAILED = 1,    // findings, or the command failed
		EXIT_USAGE = 2,     // a usage error, or a path that cannot be read
		EXIT_STOPPED = 130  // stopped by Ctrl+C (128 + SIGINT)
	};

	// Whether the arguments name a command (or ask for --help or --version)
	// rather than the window, which takes Qt's own options (-style, ...).
	static bool IsCommand(int argc, char** argv);
	// Runs the command; the process's exit code.
	static int Run(int argc, char** argv);

	// Adds --help, parses the command's arguments (arguments[0] its name)
	// and answers --help or a usage error: true when the command goes on,
	// else false with the exit code set.
	static bool Parse(CommandLine* line, const std::vector<std::string>& arguments, int* exit);
	// The --format option's value into format: "text" (also when not given)
	// or "json"; anything else is a usage error (EXIT_USAGE), else EXIT_OK.
	static int ReadFormat(const std::string& command, const CommandLine& line,
		std::string* format);
	// Says what is wrong and where help is; EXIT_USAGE.
	static int UsageError(const std::string& command, const std::string& message);
	// A failure of the command itself ("typewarden update: ..."), on stderr.
	// The one line that says the list in use is the built-in one of that date.
	static void WarnBuiltInList(const std::string& newest);
	static void Complain(const std::string& command, const std::string& message);

	static const char* Version();

private:
	// The command, or the program's own --help or --version.
	static int RunCommand(int argc, char** argv);
};
