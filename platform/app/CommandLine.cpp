/*
 * Wraps Qt's argument parser behind standard strings. Options and arguments are declared first,
 * then Parse reads the line, and IsSet, Value and Arguments answer from that result. Command-line
 * text is converted with the local 8-bit encoding, names and descriptions with UTF-8.
 */
#include "platform/app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

// The header forward-declares this class, so code that includes it needs no Qt headers.
class CommandLineParser : public QCommandLineParser {
};

namespace {

QStringList ToQt(const std::vector<std::string>& texts)
{
	QStringList list;
	for (const std::string& text : texts)
		list << QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
	return list;
}

std::string FromQt(const QString& text)
{
	return text.toLocal8Bit().toStdString();
}

}

void CommandLine::StartCore(int argc, char** argv)
{
	// Qt keeps a reference to the count for the application's life.
	static int count;
	// A second call, or one after a GUI application object was made, changes nothing.
	if (QCoreApplication::instance() != nullptr)
		return;
	count = argc;
	new QCoreApplication(count, argv);
}

CommandLine::CommandLine(const char* name, const char* description)
	: mParser(new CommandLineParser), mName(name)
{
	mParser->setApplicationDescription(QString::fromUtf8(description));
}

// Defined here because unique_ptr needs the complete parser type to delete it.
CommandLine::~CommandLine() = default;

void CommandLine::AddOption(const char* names, const char* description, const char* valueName)
{
	// "f,format" is split into two names for one option, and either can be passed to IsSet or
	// Value.
	QCommandLineOption option(QString::fromUtf8(names).split(','), QString::fromUtf8(description));
	if (valueName != nullptr)
		option.setValueName(QString::fromUtf8(valueName));
	mParser->addOption(option);
}

void CommandLine::AddArgument(const char* name, const char* description, const char* syntax)
{
	mParser->addPositionalArgument(QString::fromUtf8(name), QString::fromUtf8(description),
		QString::fromUtf8(syntax));
}

bool CommandLine::Parse(const std::vector<std::string>& arguments)
{
	// Qt's parse, unlike its process, neither prints nor exits, so the caller decides what to do
	// with Error().
	return mParser->parse(ToQt(arguments));
}

std::string CommandLine::Error() const
{
	return FromQt(mParser->errorText());
}

bool CommandLine::IsSet(const char* name) const
{
	return mParser->isSet(QString::fromUtf8(name));
}

std::string CommandLine::Value(const char* name) const
{
	QStringList values = mParser->values(QString::fromUtf8(name));
	return values.isEmpty() ? std::string() : FromQt(values.last());
}

std::vector<std::string> CommandLine::Arguments() const
{
	std::vector<std::string> arguments;
	for (const QString& argument : mParser->positionalArguments())
		arguments.push_back(FromQt(argument));
	return arguments;
}

// Qt names the executable on the usage line; a command shows its own name.
std::string CommandLine::HelpText() const
{
	std::string help = FromQt(mParser->helpText());
	const std::string usage = "Usage: ";
	// The search starts after "Usage: ", 7 characters long. In "Usage: ./tool [options]" the space
	// is at 13, so the 6 characters of "./tool" give way to mName. Help that starts differently is
	// left as it is.
	size_t end = help.find(' ', usage.size());
	if (help.compare(0, usage.size(), usage) == 0 && end != std::string::npos)
		help.replace(usage.size(), end - usage.size(), mName);
	return help;
}
