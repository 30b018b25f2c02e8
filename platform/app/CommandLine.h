#pragma once
// The command line of a command that runs without a window: Qt's argument
// parser, and Qt's core application, which needs no display and loads no GUI
// plugin.
#include <memory>
#include <string>
#include <vector>

class CommandLineParser;

class CommandLine {
public:
	// Makes Qt's core application when no application object exists yet.
	static void StartCore(int argc, char** argv);

	// name is the command as the usage line shows it ("typewarden check");
	// description is the first line of the help.
	CommandLine(const char* name, const char* description);
	~CommandLine();

	// names: "format", or "f,format" for a short and a long name. With a
	// valueName the option takes a value.
	void AddOption(const char* names, const char* description, const char* valueName = nullptr);
	// An argument for the help; syntax is how the usage line shows it.
	void AddArgument(const char* name, const char* description, const char* syntax);

	// arguments[0] is the program's name. False on an unknown option or a
	// missing value: see Error().
	bool Parse(const std::vector<std::string>& arguments);
	std::string Error() const;
	bool IsSet(const char* name) const;
	// The option's value, the last one when given more than once.
	std::string Value(const char* name) const;
	// What is left after the options.
	std::vector<std::string> Arguments() const;
	std::string HelpText() const;

	CommandLine(const CommandLine&) = delete;
	CommandLine& operator=(const CommandLine&) = delete;

private:
	std::unique_ptr<CommandLineParser> mParser;
	std::string mName;
};
