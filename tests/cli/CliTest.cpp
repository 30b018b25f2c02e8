// The command line as its users meet it: the built program run as a process,
// with no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset), its
// settings in the test's own folder, against real files with real extended
// attributes on a loop-mounted ext4 volume.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <sstream>
#include <map>
#include <set>
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checker/CTabIllegal.h"
#include "conversion/CConvItem.h"
#include "conversion/CConvList.h"
#include "conversion/CTabConversion.h"
#include "platform/interface/BCheckBox.h"
#include "platform/interface/BTextControl.h"
#include "platform/interface/BTextView.h"
#include "platform/storage/BEntry.h"
#include "tests/common/CTabIllegalProbe.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/ContentSamples.h"
#include "tests/common/LoopMount.h"
#include "tests/common/PrivateNetwork.h"
#include "tests/common/CTabConversionProbe.h"
#include "tests/common/ProgramFixture.h"
#include "tests/common/RealServer.h"
#include "tests/common/RegisteredList.h"
#include "tests/common/RegistryDocument.h"

namespace {

// What check says on standard error while the built-in list is in use.
const std::string BUILT_IN_WARNING = "typewarden: using the built-in type list of 2000-09-11; "
	"run \"typewarden update\" for IANA's current one\n";

// Before any thread starts: the mounts of these tests are seen by no one else.
const bool GPrivateMounts = (UsePrivateMounts(), true);
// And their servers are met by no one else.
const bool GPrivateNetwork = (UsePrivateNetwork(), true);

const char* const PROGRAM = TW_BINARY_DIR "/bin/typewarden";

struct Result {
	int code = -1;
	std::string out;
	std::string err;
};

// The environment of a session without a display.
std::vector<std::string> NoDisplay()
{
	std::vector<std::string> variables;
	for (char** variable = environ; *variable != nullptr; variable++) {
		std::string text = *variable;
		std::string name = text.substr(0, text.find('='));
		if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM")
			variables.push_back(text);
	}
	return variables;
}

// When to send SIGINT: once the output (or, on a terminal, the error output)
// holds the text.
struct Interrupt {
	bool onError = false;
	std::string when;
};

// Runs the command (its program by its path, then its arguments) in a session
// without a display; with an interrupt whose output is a terminal, the error
// output goes to a terminal of its own.
Result RunCommand(std::vector<std::string> command, const Interrupt& interrupt = Interrupt(),
	std::vector<std::string> extraEnvironment = {})
{
	std::vector<char*> argv;
	for (std::string& argument : command)
		argv.push_back(argument.data());
	argv.push_back(nullptr);
	std::vector<std::string> variables = NoDisplay();
	variables.insert(variables.end(), extraEnvironment.begin(), extraEnvironment.end());
	std::vector<char*> envp;
	for (std::string& variable : variables)
		envp.push_back(variable.data());
	envp.push_back(nullptr);

	int out[2], err[2];
	if (pipe2(out, O_CLOEXEC) != 0)
		return Result();
	if (interrupt.onError) {
		err[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
		if (err[0] < 0 || grantpt(err[0]) != 0 || unlockpt(err[0]) != 0)
			return Result();
		err[1] = open(ptsname(err[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
	} else if (pipe2(err, O_CLOEXEC) != 0)
		return Result();
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, out[1], 1);
	posix_spawn_file_actions_adddup2(&actions, err[1], 2);
	pid_t pid = -1;
	int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	close(out[1]);
	close(err[1]);
	Result result;
	if (spawned != 0) {
		close(out[0]);
		close(err[0]);
		return result;
	}
	// Both at once, so a full pipe never stalls the program.
	bool interrupted = interrupt.when.empty();
	pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
	int open = 2;
	while (open > 0 && poll(fds, 2, 60000) > 0) {
		for (pollfd& fd : fds) {
			if (fd.fd < 0 || fd.revents == 0)
				continue;
			char buffer[65536];
			ssize_t length = read(fd.fd, buffer, sizeof(buffer));
			if (length <= 0) {
				// A terminal whose other end closed reads as an error.
				close(fd.fd);
				fd.fd = -1;
				open--;
				continue;
			}
			std::string& text = fd.fd == out[0] ? result.out : result.err;
			text.append(buffer, size_t(length));
			const std::string& watched = interrupt.onError ? result.err : result.out;
			if (!interrupted && watched.find(interrupt.when) != std::string::npos) {
				kill(pid, SIGINT);
				interrupted = true;
			}
		}
	}
	int status = 0;
	waitpid(pid, &status, 0);
	result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	return result;
}

// Runs the program with the arguments.
Result Program(std::vector<std::string> arguments, const Interrupt& interrupt = Interrupt(),
	std::vector<std::string> extraEnvironment = {})
{
	arguments.insert(arguments.begin(), PROGRAM);
	return RunCommand(std::move(arguments), interrupt, std::move(extraEnvironment));
}

// Runs the program on a pseudo-terminal of its own and gives all it showed
// there; when prompt is given, answer is typed once the prompt shows.
Result OnTerminal(const std::vector<std::string>& arguments, const std::string& prompt = "",
	const std::string& answer = "")
{
	static const char* const TERMINAL = "import os, pty, sys\n"
		"prompt, answer = sys.argv[1].encode(), sys.argv[2].encode()\n"
		"pid, fd = pty.fork()\n"
		"if pid == 0:\n"
		"    os.execv(sys.argv[3], sys.argv[3:])\n"
		"seen = b''\n"
		"if prompt:\n"
		"    while prompt not in seen:\n"
		"        seen += os.read(fd, 1024)\n"
		"    os.write(fd, answer)\n"
		"try:\n"
		"    while True:\n"
		"        more = os.read(fd, 65536)\n"
		"        if not more: break\n"
		"        seen += more\n"
		"except OSError:\n"
		"    pass\n"
		"sys.stdout.buffer.write(seen)\n"
		"sys.exit(os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]))\n";
	std::vector<std::string> command = {"/usr/bin/python3", "-c", TERMINAL, prompt, answer,
		PROGRAM};
	command.insert(command.end(), arguments.begin(), arguments.end());
	return RunCommand(std::move(command));
}

void MakeFile(const std::string& path, const char* type, const char* signature = nullptr,
	const char* supported = nullptr)
{
	for (size_t slash = 1; (slash = path.find('/', slash)) != std::string::npos; slash++)
		mkdir(path.substr(0, slash).c_str(), 0755);
	std::ofstream(path) << "some words\n";
	auto set = [&](const char* name, const char* value) {
		if (value != nullptr) {
			ASSERT_EQ(setxattr(path.c_str(), name, value, std::strlen(value), 0), 0) << path;
		}
	};
	set("user.mime_type", type);
	set("user.BEOS:APP_SIG", signature);
	set("user.BEOS:FILE_TYPES", supported);
}

const char* const APP = "application/x-vnd.Be-elfexecutable";

// A tree with every kind of finding, and files that give none.
void MakeEveryKind(const std::string& root)
{
	MakeFile(root + "/docs/untyped", nullptr);
	MakeFile(root + "/docs/old.jpg", "image/jpg");
	MakeFile(root + "/docs/plain.txt", "text/plain");
	MakeFile(root + "/docs/deeper/weird", "foo/bar");
	MakeFile(root + "/docs/deeper/also weird", "foo/bar");
	MakeFile(root + "/tools/app", APP, "bad signature", "foo/bar\nimage/png\nbar/baz");
	MakeFile(root + "/tools/good-app", APP, "application/x-vnd.good", "text/plain");
}

// The JSON lines as Python's json module reads them: each object's fields
// in key order, "key=value" joined by tabs, strings as their file-system
// bytes.
std::string ParsedByPython(const std::string& lines)
{
	std::string script = "import json, os, sys\n"
		"for line in sys.stdin:\n"
		"    value = json.loads(line)\n"
		"    fields = [k.encode() + b'=' + (os.fsencode(v) if isinstance(v, str) else"
		" json.dumps(v).encode()) for k, v in sorted(value.items())]\n"
		"    sys.stdout.buffer.write(b'\\t'.join(fields) + b'\\n')\n";
	// A file of its own: the tests run side by side.
	std::string input = testing::TempDir() + "/cli-json-XXXXXX";
	int fd = mkstemp(input.data());
	if (fd < 0)
		return "no input file";
	close(fd);
	std::ofstream(input, std::ios::binary) << lines;
	const Result parsed = RunCommand(
		{"/bin/sh", "-c", "exec /usr/bin/python3 -c \"$0\" < \"$1\"", script, input});
	unlink(input.c_str());
	return parsed.code == 0 ? parsed.out : "python failed: " + parsed.err;
}

std::vector<std::string> SortedLines(const std::string& text)
{
	std::vector<std::string> lines;
	size_t start = 0;
	for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
		lines.push_back(text.substr(start, end - start));
	std::sort(lines.begin(), lines.end());
	return lines;
}

class Cli : public ProgramFixture {
protected:
	// A loop-mounted ext4 volume of the test's own, gone with the test;
	// empty when it could not be mounted.
	std::string MountVolume(const char* label)
	{
		mVolume = std::make_unique<Mount>(mPlace, "v", label);
		return mVolume->Mounted() ? mVolume->Point() : std::string();
	}

private:
	QTemporaryDir mPlace;
	std::unique_ptr<Mount> mVolume;
};

}

TEST_F(Cli, CheckPrintsExactlyThePagesCopyOfAllItems)
{
	REQUIRE_ROOT();
	const std::string root = MountVolume("everykind");
	ASSERT_FALSE(root.empty());
	MakeEveryKind(root);

	Result check = Program({"check", root});
	EXPECT_EQ(check.code, 1) << check.err;
	EXPECT_EQ(check.err, BUILT_IN_WARNING);

	OpenWindow();
	mWin->Lock();
	CTabIllegal* page = PageAt<CTabIllegal>(0);
	ASSERT_NE(page, nullptr);
	CTabIllegalProbe::Check(page, root);
	page->ToClipboard(CTabBase::CPY_ALL);
	mWin->Unlock();
	EXPECT_EQ(check.out, ClipboardText());
	EXPECT_NE(check.out.find("bad signature\n" + root + "/tools/app\n"), std::string::npos);
}

// The status names what it counts, on the page and (without the page's
// leading blanks) at the end of check on a terminal: wrong types in the
// files that carry them, the other kinds on lines of their own.
TEST_F(Cli, TheStatusCountsWhatItNames)
{
	REQUIRE_ROOT();
	const std::string root = MountVolume("status");
	ASSERT_FALSE(root.empty());
	MakeEveryKind(root);
	MakeFile(root + "/one.html", "text/plain; charset=UTF-8");
	MakeFile(root + "/two.html", "text/plain; charset=UTF-8");
	const char* const STATUS = "Found 4 wrong MIME types in 4 files\n"
		"Found 1 MIME type with parameters in 2 files\nFound 1 file without a MIME type\n"
		"Tested 9 files in 4 folders";

	Result shown = OnTerminal({"check", root});
	std::string text;
	for (char c : shown.out) {
		if (c != '\r')
			text += c;
	}
	EXPECT_NE(text.find(std::string("\n") + STATUS + "\n"), std::string::npos) << text;

	OpenWindow();
	mWin->Lock();
	CTabIllegal* page = PageAt<CTabIllegal>(0);
	ASSERT_NE(page, nullptr);
	CTabIllegalProbe::Check(page, root);
	page->ShowState(nullptr);
	std::string leading = " ";
	for (const char* c = STATUS; *c != '\0'; c++)
		leading += *c == '\n' ? std::string("\n ") : std::string(1, *c);
	EXPECT_EQ(CTabIllegalProbe::InfoView(page)->Text(), leading);
	mWin->Unlock();
}

// However many threads walk, the text is the same to the byte, and the JSON
// holds the same objects (in the order they were found).
TEST_F(Cli, TheOutputIsTheSameWhateverTheThreads)
{
	REQUIRE_ROOT();
	const std::string root = MountVolume("threads");
	ASSERT_FALSE(root.empty());
	for (int part = 0; part < 40; part++)
		MakeEveryKind(root + "/part-" + std::to_string(part));

	Result alone = Program({"check", "--threads", "1", root});
	ASSERT_EQ(alone.code, 1) << alone.err;
	Result aloneJson = Program({"check", "--threads", "1", "--format", "json", root});
	for (int run = 0; run < 4; run++) {
		SCOPED_TRACE(run);
		Result together = Program({"check", "--threads", "8", root});
		EXPECT_EQ(together.code, 1) << together.err;
		EXPECT_EQ(together.out, alone.out);
		Result json = Program({"check", "--threads", "8", "--format", "json", root});
		EXPECT_EQ(SortedLines(json.out), SortedLines(aloneJson.out));
	}
}

TEST_F(Cli, JsonGivesEveryFindingFieldByFieldAndASummary)
{
	const std::string root = mTemp->Path() + "/tree";
	MakeEveryKind(root);
	MakeFile(root + "/caf\xE9.bin", "foo/bar");
	MakeFile(root + "/renamed", "foo/old");
	MakeFile(root + "/fixed", "image/jpg");
	ASSERT_EQ(Program({"rules", "add", "foo/old", "foo/new"}).code, 0);
	ASSERT_EQ(Program({"rules", "add", "image/jpg", "image/jpeg"}).code, 0);

	Result check = Program({"check", "--convert", "--format", "json", root});
	EXPECT_EQ(check.code, 1) << check.err;
	EXPECT_EQ(check.err, BUILT_IN_WARNING);
	std::vector<std::string> parsed = SortedLines(ParsedByPython(check.out));
	std::vector<std::string> expected = {
		"converted=3\tfiles=10\tfindings=8\tfolders=3\tidentified=0\tlist={\"source\": \"built-in\", "
		"\"newest\": \"2000-09-11\"}\tsummary=done\ttypes=5",
		"converted_from=foo/old\tkind=type\tpath=" + root + "/renamed\ttype=foo/new",
		"from=foo/old\tkind=converted\tpath=" + root + "/renamed\ttype=foo/new",
		"from=image/jpg\tkind=converted\tpath=" + root + "/docs/old.jpg\ttype=image/jpeg",
		"from=image/jpg\tkind=converted\tpath=" + root + "/fixed\ttype=image/jpeg",
		"kind=missing\tpath=" + root + "/docs/untyped\ttype=null",
		"kind=signature\tpath=" + root + "/tools/app\ttype=bad signature",
		"kind=supported\tpath=" + root + "/tools/app\ttype=bar/baz",
		"kind=supported\tpath=" + root + "/tools/app\ttype=foo/bar",
		"kind=type\tpath=" + root + "/caf\xE9.bin\ttype=foo/bar",
		"kind=type\tpath=" + root + "/docs/deeper/also weird\ttype=foo/bar",
		"kind=type\tpath=" + root + "/docs/deeper/weird\ttype=foo/bar",
	};
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(parsed, expected);
	// The summary comes last.
	EXPECT_EQ(check.out.rfind("{\"summary\":\"done\""), check.out.rfind("\n{") + 1);
	// Qt cannot remove a name that is not UTF-8.
	unlink((root + "/caf\xE9.bin").c_str());
}

TEST_F(Cli, ExitCodesAndUsageErrors)
{
	const std::string clean = mTemp->Path() + "/clean";
	MakeFile(clean + "/a.txt", "text/plain");
	const std::string dirty = mTemp->Path() + "/dirty";
	MakeFile(dirty + "/a", "foo/bar");
	const std::string file = clean + "/a.txt";
	struct Case {
		std::vector<std::string> arguments;
		int code;
		const char* says;  // in stderr, or for code 0 in stdout
	} cases[] = {
		{{"check", clean}, 0, ""},
		{{"check", dirty}, 1, ""},
		{{"check", clean, dirty}, 1, ""},
		{{"check"}, 2, "name a PATH"},
		{{"check", "--bogus", clean}, 2, "typewarden check: unknown option \"--bogus\"\nTry "
			"'typewarden check --help'.\n"},
		{{"types", "--bogus=1"}, 2, "typewarden types: unknown option \"--bogus\"\n"},
		{{"rules", "-q"}, 2, "typewarden rules: unknown option \"-q\"\n"},
		{{"--bogus"}, 2, "typewarden: unknown option \"--bogus\"\nTry 'typewarden --help'.\n"},
		{{"check", "--format", "xml", clean}, 2, "--format is text or json"},
		{{"check", "--threads", "3", dirty}, 1, ""},
		{{"check", "--threads", "0", clean}, 2, "--threads is a whole number from 1 to 64, not"},
		{{"check", "--threads", "65", clean}, 2, "--threads is a whole number from 1 to 64"},
		{{"check", "--threads", "2x", clean}, 2, "--threads is a whole number from 1 to 64"},
		{{"check", mTemp->Path() + "/nowhere"}, 2, "no file or folder"},
		{{"check", file}, 0, ""},
		{{"check", "--files-from", mTemp->Path() + "/nowhere"}, 2, "cannot read the list"},
		{{"check", "--files-from", "-", clean}, 2, "--files-from takes no PATH"},
		{{"frobnicate"}, 2, "unknown command \"frobnicate\""},
		{{"rules", "add", "only-one"}, 2, "list, add FROM TO, remove FROM [TO], or suggest\n"},
		{{"rules", "remove"}, 2, "list, add FROM TO, remove FROM [TO], or suggest\n"},
		{{"rules", "add", "image/jpg", "image/jpg"}, 2,
			"a rule from \"image/jpg\" to itself changes nothing"},
		{{"rules", "list", "more"}, 2, "list, add FROM TO, remove FROM [TO], or suggest\n"},
		{{"rules", "list", "--add"}, 2, "--add goes with suggest"},
		{{"rules", "remove", "no/such"}, 1, "no rule from \"no/such\""},
		{{"rules", "remove", "no/such", "x/y"}, 1, "no rule from \"no/such\" to \"x/y\""},
		{{"rules", "--help"}, 0, "list | add FROM TO | remove FROM [TO] | suggest"},
		{{"config", "get"}, 2, "list, get KEY, set KEY [VALUE], or unset KEY\n"},
		{{"config", "set", "KEY"}, 2, "list, get KEY, set KEY [VALUE], or unset KEY\n"},
		{{"config", "set", "UPD:IANA: Password"}, 2,
			"set \"UPD:IANA: Password\" needs a VALUE or --stdin\n"},
		{{"config", "frobnicate"}, 2, "list, get KEY, set KEY [VALUE], or unset KEY\n"},
		{{"config", "--help"}, 0, "list | get KEY | set KEY [VALUE] | unset KEY"},
		{{"update", "--source", "carrier-pigeon"}, 2, "--source is auto, https or ftp"},
		{{"--version"}, 0, "typewarden " TW_VERSION "\nCopyright (c) the Typewarden developers.\n"
			"License: MIT"},
		{{"--help"}, 0, "Commands:"},
		{{"check", "--help"}, 0, "--no-signatures"},
		{{"check", "--help"}, 0, "--threads <N>"},
	};
	for (const Case& c : cases) {
		std::string shown;
		for (const std::string& argument : c.arguments)
			shown += argument + " ";
		SCOPED_TRACE(shown);
		Result result = Program(c.arguments);
		EXPECT_EQ(result.code, c.code) << result.err;
		EXPECT_NE((c.code == 0 ? result.out : result.err).find(c.says), std::string::npos)
			<< result.out << result.err;
	}
	// With a display, an option that is not Qt's still opens no window.
	const Result displayed = Program({"--bogus"}, Interrupt(), {"DISPLAY=:9"});
	EXPECT_EQ(displayed.code, 2) << displayed.err;
	EXPECT_EQ(displayed.err, "typewarden: unknown option \"--bogus\"\nTry 'typewarden --help'.\n");
}

// Results that cannot be written are a failure with the system's reason,
// whichever command wrote them.
TEST_F(Cli, OutputThatCannotBeWrittenIsAWriteError)
{
	const std::string dirty = mTemp->Path() + "/dirty";
	MakeFile(dirty + "/a", "foo/bar");
	const std::vector<std::vector<std::string>> commands = {{"types"}, {"rules", "list"},
		{"check", dirty}, {"check", "--format", "json", dirty}, {"config", "list"}, {"--help"},
		{"--version"}};
	for (const std::vector<std::string>& arguments : commands) {
		SCOPED_TRACE(arguments[0] + " " + (arguments.size() > 1 ? arguments[1] : ""));
		std::vector<std::string> command = {"/bin/sh", "-c", "exec \"$0\" \"$@\" > /dev/full",
			PROGRAM};
		command.insert(command.end(), arguments.begin(), arguments.end());
		const Result full = RunCommand(command);
		EXPECT_EQ(full.code, 1);
		const std::string said = "typewarden: write error: No space left on device\n";
		ASSERT_GE(full.err.size(), said.size()) << full.err;
		EXPECT_EQ(full.err.substr(full.err.size() - said.size()), said);
	}
}

// Each file once however often its path is named, alone or through a folder
// around it, in the order of first mention; a volume mounted inside a named
// folder is no part of that folder's walk, so naming it too checks it.
TEST_F(Cli, EachFileIsCheckedOnceHoweverOftenItIsNamed)
{
	REQUIRE_ROOT();
	const std::string volume = MountVolume("inside");
	ASSERT_FALSE(volume.empty());
	const std::string around = volume.substr(0, volume.rfind('/'));
	const std::string root = around + "/tree";
	MakeFile(root + "/a", "foo/bar");
	MakeFile(root + "/sub/b", "foo/bar");
	MakeFile(volume + "/c", "foo/bar");
	auto times = [](const std::string& text, const std::string& part) {
		size_t count = 0;
		for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size())
			count++;
		return count;
	};
	const Result once = Program({"check", "--format", "json", "--threads", "1", root});
	ASSERT_EQ(times(once.out, "\"path\""), 2u) << once.out;
	const Result often = Program({"check", "--format", "json", "--threads", "1", root + "/sub",
		root + "/sub/b", root, root + "/./a", root + "/", root + "/sub/../a"});
	EXPECT_EQ(often.out, once.out);
	const Result mixed = Program({"check", "--format", "json", around, volume, root});
	EXPECT_EQ(times(mixed.out, "\"path\":\"" + volume + "/c\""), 1u) << mixed.out;
	EXPECT_EQ(times(mixed.out, "\"path\":\"" + root + "/a\""), 1u) << mixed.out;
	EXPECT_EQ(times(mixed.out, "\"path\":\"" + root + "/sub/b\""), 1u) << mixed.out;
}

TEST_F(Cli, WhatTheUserMayNotReadIsAFindingWithTheSystemsReason)
{
	REQUIRE_ROOT();
	TempFolder open(TempFolder::IN_SYSTEM_TEMP);
	const std::string shut = open.Path() + "/shut";
	MakeFile(shut + "/a", "foo/bar");
	ASSERT_EQ(chown(shut.c_str(), 65534, 65534), 0);
	chmod(shut.c_str(), 0700);
	EXPECT_EQ(Program({"check", shut}).code, 1);
	// As root without the rights that pass over file modes: nobody's closed
	// folder is shut to it as to any other user, while the program itself stays
	// reachable wherever the build lies.
	const Result denied = RunCommand({"/usr/bin/setpriv",
		"--bounding-set=-dac_override,-dac_read_search", PROGRAM, "check", "--format", "json",
		shut});
	EXPECT_EQ(denied.code, 1) << denied.err;
	EXPECT_EQ(denied.out.substr(0, denied.out.find('\n') + 1), "{\"kind\":\"unreadable\",\"path\":\""
		+ shut + "\",\"error\":\"Permission denied\"}\n") << denied.out;
	EXPECT_NE(denied.out.find("\"summary\":\"done\",\"types\":1,\"findings\":1,"),
		std::string::npos) << denied.out;
	// A file named behind it is there, only out of reach: the reason, not "no file".
	const Result behind = RunCommand({"/usr/bin/setpriv",
		"--bounding-set=-dac_override,-dac_read_search", PROGRAM, "check", shut + "/a"});
	EXPECT_EQ(behind.code, 2);
	EXPECT_EQ(behind.err, "typewarden check: cannot reach \"" + shut + "/a\": Permission denied\n"
		"Try 'typewarden check --help'.\n");
}

// What --convert and --identify could not write is a finding with the
// system's reason, in JSON and in the text, and the check fails.
TEST_F(Cli, AWriteThatFailsIsAFindingWithTheSystemsReason)
{
	REQUIRE_ROOT();
	TempFolder open(TempFolder::IN_SYSTEM_TEMP);
	const std::string root = open.Path() + "/theirs";
	MakeFile(root + "/old.jpg", "image/jpg");
	MakeFile(root + "/untyped", nullptr);
	for (const char* path : {"", "/old.jpg", "/untyped"})
		ASSERT_EQ(chown((root + path).c_str(), 65534, 65534), 0);
	ASSERT_EQ(Program({"rules", "add", "image/jpg", "image/jpeg"}).code, 0);
	auto asOthers = [&](const std::vector<std::string>& arguments) {
		std::vector<std::string> command = {"/usr/bin/setpriv",
			"--bounding-set=-dac_override,-dac_read_search", PROGRAM, "check", "--convert",
			"--identify", "--no-untyped"};
		command.insert(command.end(), arguments.begin(), arguments.end());
		command.push_back(root);
		return RunCommand(command);
	};
	const Result json = asOthers({"--format", "json"});
	EXPECT_EQ(json.code, 1) << json.err;
	for (const char* name : {"/old.jpg", "/untyped"}) {
		EXPECT_NE(json.out.find("{\"kind\":\"unwritable\",\"path\":\"" + root + name
			+ "\",\"error\":\"Permission denied\"}\n"), std::string::npos) << json.out;
	}
	EXPECT_NE(json.out.find("{\"kind\":\"type\",\"type\":\"image/jpg\",\"path\":\"" + root
		+ "/old.jpg\"}"), std::string::npos) << json.out;
	EXPECT_NE(json.out.find("\"findings\":3,\"converted\":0,\"identified\":0,"),
		std::string::npos) << json.out;
	const Result text = asOthers({});
	EXPECT_EQ(text.code, 1);
	EXPECT_NE(text.out.find("<unwritable>\n" + root + "/old.jpg\n" + root + "/untyped\n"),
		std::string::npos) << text.out;
}

TEST_F(Cli, CtrlCStopsALongCheckAndPrintsWhatWasFound)
{
	// Long enough that one thread is still walking after the first progress
	// line (a quarter of a second) on a fast machine: the entries of a folder
	// are links to one typed file (well under a file system's link limit),
	// which are quick to make.
	const std::string root = mTemp->Path() + "/long";
	const int folders = 200, linksEach = 1600;
	mkdir(root.c_str(), 0755);
	for (int folder = 0; folder < folders; folder++) {
		const std::string path = root + "/f" + std::to_string(folder);
		const std::string typed = mTemp->Path() + "/typed-" + std::to_string(folder);
		int fd = open(typed.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
		ASSERT_GE(fd, 0);
		ASSERT_EQ(fsetxattr(fd, "user.mime_type", "foo/bar", 7, 0), 0);
		close(fd);
		ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
		for (int i = 0; i < linksEach; i++) {
			const std::string name = path + "/file-with-a-long-name-" + std::to_string(i);
			ASSERT_EQ(link(typed.c_str(), name.c_str()), 0) << name;
		}
	}
	// Interrupted once the first block of output has come; one thread
	// walks, so the check is still on its way then.
	Result result = Program({"check", "--threads", "1", "--format", "json", root},
		{false, "\n"});
	EXPECT_EQ(result.code, 130) << result.err;
	std::vector<std::string> lines = SortedLines(result.out);
	ASSERT_FALSE(lines.empty());
	const std::string& last = result.out.substr(result.out.rfind("{\"summary\""));
	EXPECT_EQ(last.find("{\"summary\":\"stopped\",\"types\":1,\"findings\":"), 0u) << last;
	long findings = std::atol(last.c_str() + last.find("\"findings\":") + 11);
	EXPECT_EQ(findings, long(lines.size()) - 1);
	EXPECT_LT(findings, folders * linksEach);

	// Text, with the progress on a terminal: interrupted at the first
	// progress line, it prints what was found and a summary that says it
	// stopped.
	Result text = Program({"check", "--threads", "1", root}, {true, "files/s"});
	EXPECT_EQ(text.code, 130) << text.err;
	EXPECT_NE(text.err.find(" files, "), std::string::npos) << text.err;
	EXPECT_NE(text.err.find(" folders\r\nStopped\r\n"), std::string::npos) << text.err;
	EXPECT_EQ(text.out.compare(0, 8, "foo/bar\n"), 0);
}

// A settings file that does not read as one is kept aside when the store is
// next written, and the user is told once which file went where.
TEST_F(Cli, ABrokenSettingsFileKeptAsideIsToldOnce)
{
	const std::string folder = mTemp->Config() + "/Typewarden/";
	mkdir(mTemp->Config().c_str(), 0700);
	mkdir(folder.c_str(), 0700);
	struct Case {
		const char* file;
		std::vector<std::string> write;
	} cases[] = {
		{"Settings", {"config", "set", "CHK:Threads", "3"}},
		{"Conversion Rules", {"rules", "add", "image/jpg", "image/jpeg"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.file);
		mTemp->Write(std::string("config/Typewarden/") + c.file, "not a settings store");
		const Result first = Program(c.write);
		EXPECT_EQ(first.code, 0) << first.err;
		EXPECT_EQ(first.err, "typewarden: \"" + folder + c.file + "\" could not be read; kept it "
			"as \"" + folder + c.file + ".broken\" and started from the defaults\n");
		EXPECT_EQ(mTemp->Read(folder + c.file + ".broken"), "not a settings store");
		const Result again = Program(c.write);
		EXPECT_EQ(again.err, c.write[0] == "rules" ? "typewarden rules: the rule from "
			"\"image/jpg\" to \"image/jpeg\" is there already\nTry 'typewarden rules --help'.\n"
			: "") << again.err;
	}
}

TEST_F(Cli, ConfigSetThenGetRoundTripsAndAWrongTypeIsRefused)
{
	struct Case {
		const char* key;
		const char* value;
		const char* type;
	} cases[] = {
		{"UPD:IANA: Host", "[::1]:2121", "string"},
		{"TAB:Illegal: Auto-Identify", "true", "bool"},
		{"WIN:Main: Selected Tab", "2", "int32"},
		{"WIN:Main: Frame", "10,20,600,400", "rect"},
		{"CHK:Threads", "3", "int32"},
		{"WCH:Paths", "/srv/a\n/srv/b", "list   /srv/a\n                                            /srv/b\n"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.key);
		Result set = Program({"config", "set", c.key, c.value});
		EXPECT_EQ(set.code, 0) << set.err;
		EXPECT_EQ(set.err, "") << "no warning about an open window";
		EXPECT_EQ(Program({"config", "get", c.key}).out, std::string(c.value) + "\n");
		Result list = Program({"config", "list"});
		EXPECT_NE(list.out.find(c.type), std::string::npos);
	}
	struct Wrong {
		const char* key;
		const char* value;
		const char* says;
	} wrongs[] = {
		{"TAB:Illegal: Auto-Identify", "maybe", "is of type bool (true or false)"},
		{"WIN:Main: Selected Tab", "two", "is of type int32"},
		{"WIN:Main: Selected Tab", "99999999999", "is of type int32"},
		{"WIN:Main: Frame", "1,2,3", "is of type rect (left,top,right,bottom)"},
		{"UPD:IANA: Source", "pigeon", "is auto, https or ftp"},
		{"UPD:IANA: URL", "http://www.iana.org/", "is an address that begins with https://"},
		{"CHK:Threads", "0", "is a whole number from 1 to 64"},
		{"CHK:Threads", "65", "is a whole number from 1 to 64"},
		{"No Such: Key", "1", "no key \"No Such: Key\""},
	};
	for (const Wrong& w : wrongs) {
		SCOPED_TRACE(w.value);
		Result refused = Program({"config", "set", w.key, w.value});
		EXPECT_EQ(refused.code, 2);
		EXPECT_NE(refused.err.find(w.says), std::string::npos) << refused.err;
	}
	EXPECT_EQ(Program({"config", "get", "TAB:Illegal: Auto-Identify"}).out, "true\n");

	// The window reads what the command wrote when it starts.
	GPrefsMain->Get();
	OpenWindow();
	mWin->Lock();
	CTabIllegal* page = PageAt<CTabIllegal>(0);
	ASSERT_NE(page, nullptr);
	EXPECT_EQ(CTabIllegalProbe::Option(page, CTabIllegal::OPT_IDENTIFY)->Value(), B_CONTROL_ON);
	mWin->Unlock();
	CloseWindow();

	EXPECT_EQ(Program({"config", "unset", "UPD:IANA: Host"}).code, 0);
	EXPECT_EQ(Program({"config", "get", "UPD:IANA: Host"}).out, "ftp.iana.org\n");
	// The password is not shown in the list.
	Program({"config", "set", "UPD:IANA: Password", "secret@example.org"});
	EXPECT_EQ(Program({"config", "list"}).out.find("secret@example.org"), std::string::npos);
}

TEST_F(Cli, ARuleAddedOnTheCommandLineIsOnThePage)
{
	Result added = Program({"rules", "add", "image/jpg", "image/jpeg"});
	EXPECT_EQ(added.code, 0) << added.err;
	// Without a rules file the list starts from the preset rules.
	EXPECT_NE(added.out.find("image/pnm"), std::string::npos);
	EXPECT_NE(added.out.find("image/jpg"), std::string::npos);
	EXPECT_EQ(Program({"rules", "add", "x/from", "x/to"}).code, 0);
	Result list = Program({"rules", "list"});
	EXPECT_NE(list.out.find("x/from.."), std::string::npos);
	EXPECT_NE(list.out.find("-> x/to   (from-type not registered)   (to-type not registered)"), std::string::npos);

	OpenWindow();
	mWin->Lock();
	CTabConversion* page = PageAt<CTabConversion>(2);
	ASSERT_NE(page, nullptr);
	std::vector<std::string> rules;
	for (int32 i = 0; CConvItem* rule = CTabConversionProbe::List(page)->ItemAt(i); i++)
		rules.push_back(std::string(rule->Type1()) + " -> " + rule->Type2());
	mWin->Unlock();
	EXPECT_NE(std::find(rules.begin(), rules.end(), "image/jpg -> image/jpeg"), rules.end());
	EXPECT_NE(std::find(rules.begin(), rules.end(), "x/from -> x/to"), rules.end());
	CloseWindow();

	EXPECT_EQ(Program({"rules", "remove", "x/from"}).code, 0);
	EXPECT_EQ(Program({"rules", "remove", "x/from"}).code, 1);
	EXPECT_EQ(Program({"rules", "list"}).out.find("x/from"), std::string::npos);
}

// The line of a rule as "rules list" lays it out, without its padding.
bool HasRule(const std::string& listing, const std::string& from, const std::string& to,
	const std::string& mark = "")
{
	std::istringstream lines(listing);
	for (std::string line; std::getline(lines, line);) {
		const size_t arrow = line.find(" -> ");
		if (arrow == std::string::npos || line.compare(0, from.size(), from) != 0)
			continue;
		const std::string padding = line.substr(from.size(), arrow - from.size());
		if (padding.find_first_not_of('.') == std::string::npos
			&& line.substr(arrow + 4) == to + mark)
			return true;
	}
	return false;
}

// Only rules the check can use are added: both sides typed as a type is
// stored, no rule twice, no from-type with two targets (letter case aside,
// as the default check matches them). Each case runs on the rules the ones
// before it left.
TEST_F(Cli, RulesAddRefusesWhatNoCheckCouldUse)
{
	struct Case {
		std::string from, to;
		int code;
		const char* says;  // on stderr
	} cases[] = {
		{"image/jpg", "image/jpeg", 0, ""},
		{"image/jpg", "image/jpeg", 2,
			"typewarden rules: the rule from \"image/jpg\" to \"image/jpeg\" is there already\n"
			"Try 'typewarden rules --help'.\n"},
		{"image/jpg", "image/png", 2, "a rule from \"image/jpg\" to \"image/jpeg\" is there "
			"already; remove it first\n"},
		{"IMAGE/JPG", "image/png", 2, "a rule from \"image/jpg\" to \"image/jpeg\" is there"},
		// The same target for a case variant: the case-sensitive check needs it.
		{"IMAGE/JPG", "image/jpeg", 0, ""},
		{"jpeg", "image/jpeg", 2, "the from-type \"jpeg\" is not of the form type/subtype"},
		{"text/html/extra", "text/html", 2, "the from-type \"text/html/extra\" is not of"},
		{"text/html; charset", "text/html", 2, "the from-type"},
		{"", "text/html", 2, "the from-type \"\" is not"},
		{"image/x", "not a type", 2, "the to-type \"not a type\" is not of the form type/subtype "
			"(without parameters)"},
		{"image/x", "text/plain; charset=UTF-8", 2, "the to-type"},
		{"image/x", "image", 2, "the to-type \"image\""},
		{"image/x", "", 2, "the to-type \"\""},
		{"text/html; charset=UTF-8", "text/html", 0, ""},
		{"<file type missing>", "application/octet-stream", 0, ""},
		{"image/y", "image/y", 2, "a rule from \"image/y\" to itself changes nothing"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.from + " -> " + c.to);
		const Result added = Program({"rules", "add", c.from, c.to});
		EXPECT_EQ(added.code, c.code) << added.err;
		EXPECT_NE(added.err.find(c.says), std::string::npos) << added.err;
		EXPECT_EQ(added.out.empty(), c.code != 0);
	}
	const std::string list = Program({"rules", "list"}).out;
	const char* const NOT_REGISTERED = "   (from-type not registered)";
	EXPECT_TRUE(HasRule(list, "image/jpg", "image/jpeg", NOT_REGISTERED)) << list;
	EXPECT_TRUE(HasRule(list, "IMAGE/JPG", "image/jpeg", NOT_REGISTERED)) << list;
	// Neither names an unregistered type: the bare type is registered, the
	// untyped files' group is no type.
	EXPECT_TRUE(HasRule(list, "text/html; charset=UTF-8", "text/html", "")) << list;
	EXPECT_TRUE(HasRule(list, "<file type missing>", "application/octet-stream", "")) << list;
	for (const char* absent : {"image/png", "\njpeg", "image/x ", "image/x.", "image/y",
			"text/html/extra"})
		EXPECT_EQ(list.find(std::string(absent)), std::string::npos) << absent;
}

// A rule's source matches as the validity check does: without the case mode
// letter case aside, with it exactly.
TEST_F(Cli, ARuleConvertsByTheCaseMode)
{
	const std::string root = mTemp->Path() + "/case";
	MakeFile(root + "/shouted", "IMAGE/JPG");
	ASSERT_EQ(Program({"rules", "add", "image/jpg", "image/jpeg"}).code, 0);
	const Result exact = Program({"check", "--convert", "--case-sensitive", "--format", "json",
		root});
	EXPECT_EQ(exact.out.find("\"kind\":\"converted\""), std::string::npos) << exact.out;
	EXPECT_NE(exact.out.find("\"converted\":0,"), std::string::npos) << exact.out;
	const Result folded = Program({"check", "--convert", "--format", "json", root});
	EXPECT_NE(folded.out.find("{\"kind\":\"converted\",\"path\":\"" + root
		+ "/shouted\",\"from\":\"IMAGE/JPG\",\"type\":\"image/jpeg\"}"), std::string::npos)
		<< folded.out;
	char type[64] = "";
	ASSERT_GT(getxattr((root + "/shouted").c_str(), "user.mime_type", type, sizeof(type) - 1), 0);
	EXPECT_STREQ(type, "image/jpeg");
}

// The desktop's aliases give rules from a name the list in use lacks to one
// it holds: with the built-in list of 2000 (which says it is old) and with a
// current one as the HTTPS update writes it; --add adds those whose from-type
// has no rule, and the page's "Suggest" offers the same, one after another.
TEST_F(Cli, RulesSuggestedFromTheDesktopsAliasesFollowTheListInUse)
{
	Result old = Program({"rules", "suggest"});
	EXPECT_EQ(old.code, 0) << old.err;
	EXPECT_NE(old.err.find("using the built-in type list of 2000-09-11; run \"typewarden update\""),
		std::string::npos) << old.err;
	EXPECT_TRUE(HasRule(old.out, "application/x-pdf", "application/pdf")) << old.out;
	EXPECT_EQ(old.out.find("application/x-gzip"), std::string::npos) << "gzip came after 2000";

	WriteSettingsFile("mimetypes", MakeRegistryDocument().mList);
	Result current = Program({"rules", "suggest"});
	EXPECT_EQ(current.err, "");
	EXPECT_TRUE(HasRule(current.out, "application/x-gzip", "application/gzip")) << current.out;
	EXPECT_FALSE(HasRule(current.out, "application/gzip", "application/x-gzip"));

	ASSERT_EQ(Program({"rules", "add", "application/x-gzip", "application/x-mine"}).code, 0);
	Result added = Program({"rules", "suggest", "--add"});
	EXPECT_EQ(added.code, 0) << added.err;
	EXPECT_FALSE(HasRule(added.out, "application/x-gzip", "application/gzip")) << "it had a rule";
	Result list = Program({"rules", "list"});
	EXPECT_TRUE(HasRule(list.out, "application/x-gzip", "application/x-mine")) << list.out;
	EXPECT_FALSE(HasRule(list.out, "application/x-gzip", "application/gzip"));
	EXPECT_TRUE(HasRule(Program({"rules", "suggest"}).out, "application/x-gzip", "application/gzip",
		"   (a rule for the from-type exists)"));
	EXPECT_EQ(Program({"rules", "suggest", "--add"}).out, "") << "nothing left to add";
	ASSERT_EQ(Program({"rules", "remove", "application/x-gzip", "application/x-mine"}).code, 0);

	OpenWindow();
	mWin->Lock();
	CTabConversion* page = PageAt<CTabConversion>(2);
	ASSERT_NE(page, nullptr);
	page->Suggest();
	EXPECT_STREQ(CTabConversionProbe::FromControl(page)->Text(), "application/x-gzip") << "the one rule left";
	EXPECT_STREQ(CTabConversionProbe::ToControl(page)->Text(), "application/gzip");
	page->Edit(CTabConversion::eEditAdd);
	CTabConversionProbe::FromControl(page)->SetText("typed/by-hand");
	page->Suggest();
	EXPECT_STREQ(CTabConversionProbe::FromControl(page)->Text(), "typed/by-hand") << "none left: the fields stay";
	mWin->Unlock();
	CloseWindow();
}

TEST_F(Cli, TypesShowsTheListInUseWithItsDates)
{
	Result text = Program({"types"});
	EXPECT_EQ(text.code, 0);
	EXPECT_NE(text.err.find("from the built-in list"), std::string::npos);
	Result json = Program({"types", "--format", "json"});
	std::string parsed = ParsedByPython(json.out);
	EXPECT_NE(parsed.find("date=2000-09-11\ttype=application\n"), std::string::npos) << parsed;
	EXPECT_NE(parsed.find("list={\"source\": \"built-in\", \"newest\": \"2000-09-11\"}"),
		std::string::npos) << parsed;
	EXPECT_EQ(json.err, BUILT_IN_WARNING);

	std::string folder = mTemp->Config() + "/" + PREFS_FOLDER;
	QDir().mkpath(QString::fromStdString(folder));
	std::ofstream(folder + "/mimetypes") << "### text|2001-01-01\nplain|2002-02-02\n";
	text = Program({"types"});
	EXPECT_NE(text.out.find("text/plain  2002-02-02\n"), std::string::npos) << text.out;
	EXPECT_NE(text.err.find(folder + "/mimetypes"), std::string::npos) << text.err;
	EXPECT_EQ(text.err.find("built-in type list"), std::string::npos) << text.err;
	// A list no update of ours wrote, then one the update wrote from HTTPS.
	json = Program({"types", "--format", "json"});
	EXPECT_NE(json.out.find("\"list\":{\"source\":\"file\",\"newest\":\"2002-02-02\"}"),
		std::string::npos) << json.out;
	std::ofstream(folder + "/mimetypes.source") << "https\nhttps-worked\n";
	json = Program({"types", "--format", "json"});
	EXPECT_NE(json.out.find("\"list\":{\"source\":\"https\",\"newest\":\"2002-02-02\"}"),
		std::string::npos) << json.out;
}

TEST_F(Cli, CommandsNeedNoDisplayAndLoadNoGuiPlugin)
{
	MakeFile(mTemp->Path() + "/t/a", "text/plain");
	Result result = Program({"check", mTemp->Path() + "/t"}, Interrupt(), {"QT_DEBUG_PLUGINS=1"});
	EXPECT_EQ(result.code, 0) << result.err;
	EXPECT_EQ(result.err.find("platforms"), std::string::npos) << result.err;
}

// The update against a real FTP server on this machine, as the page runs it.
TEST_F(Cli, UpdatePrintsTheCountsOrTheFailure)
{
	const std::string archive = mTemp->Path() + "/ftp/in-notes/iana/assignments/media-types";
	for (const char* file : {"application/zip", "application/vnd.x", "text/plain"})
		MakeFile(archive + "/" + file, nullptr);
	RealServer server(mTemp->Path() + "/ftp");
	ASSERT_GT(server.Port(), 0) << "no FTP server (python3-pyftpdlib)";
	ASSERT_EQ(Program({"config", "set", "UPD:IANA: Host", server.Host()}).code, 0);

	Result update = Program({"update", "--source", "ftp"});
	EXPECT_EQ(update.code, 0) << update.out << update.err;
	EXPECT_EQ(update.out.find(" Top/Sub-level Types: 2/3, from " + server.Host() + " over FTP"),
		0u) << update.out;
	Result types = Program({"types"});
	EXPECT_NE(types.out.find("application/vnd.x"), std::string::npos) << types.out;
	EXPECT_NE(types.err.find("/Typewarden/mimetypes"), std::string::npos) << types.err;

	ASSERT_EQ(Program({"config", "set", "UPD:IANA: Host", "127.0.0.1:1"}).code, 0);
	update = Program({"update", "--source", "ftp"});
	EXPECT_EQ(update.code, 1);
	EXPECT_EQ(update.out, "");
	EXPECT_NE(update.err.find("Can't connect to Server!\n FTP: the server could not be reached or "
		"refused the log-in\n"), std::string::npos) << update.err;
}

// Without a command the window starts, and Qt's own options reach it: with no
// display it runs only because "-platform offscreen" got through.
TEST_F(Cli, QtOptionsReachTheWindow)
{
	std::string runtime = mTemp->Path() + "/runtime";
	mkdir(runtime.c_str(), 0700);
	ChildProcess window;
	for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
		window.SetEnv(variable, nullptr);
	window.SetEnv("XDG_RUNTIME_DIR", runtime.c_str());
	ASSERT_TRUE(window.Start(PROGRAM, {"-platform", "offscreen"}, false));
	// Without the option it would end at once for want of a display.
	sleep(2);
	EXPECT_TRUE(window.Running()) << "the window did not start";
}

// check --content on the table of real files on a loop-mounted ext4: one
// JSON object a contradicted type, under its stored type with what the bytes
// show; its own type, an alias or a parent passes, and without --content
// nothing is read.
TEST_F(Cli, CheckContentReportsTheTypesTheBytesContradict)
{
	REQUIRE_ROOT();
	const std::string root = MountVolume("content");
	ASSERT_FALSE(root.empty());
	std::vector<std::string> stored, contradicted;
	ASSERT_TRUE(WriteContentTable(root, &stored, &contradicted));
	std::vector<std::string> expected;
	for (const std::string& line : contradicted) {
		std::istringstream words(line);
		std::string file, type, content;
		words >> file >> type >> content;
		expected.push_back("{\"kind\":\"content\",\"type\":\"" + type + "\",\"content\":\""
			+ content + "\",\"path\":\"" + root + "/" + file + "\"}");
	}
	WriteSettingsFile("mimetypes", JoinedLines(RegisteredListLines(stored), '\n'));

	Result off = Program({"check", "--format", "json", root});
	EXPECT_EQ(off.code, 0) << off.out << off.err;
	Result on = Program({"check", "--content", "--format", "json", "--threads", "2", root});
	EXPECT_EQ(on.code, 1) << on.err;
	std::vector<std::string> lines;
	std::istringstream output(on.out);
	for (std::string line; std::getline(output, line);) {
		if (line.compare(0, 10, "{\"summary\"") != 0)
			lines.push_back(line);
	}
	std::sort(lines.begin(), lines.end());
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(lines, expected);
	EXPECT_NE(on.out.find("\"findings\":" + std::to_string(expected.size()) + ","),
		std::string::npos) << on.out;
	// The text groups them under the stored type, as the page's copy does.
	Result text = Program({"check", "--content", root});
	EXPECT_NE(text.out.find("image/jpeg\n" + root + "/wrong/paper.pdf\n" + root
		+ "/wrong/picture.png\n"), std::string::npos)
		<< text.out;
}

namespace {

// Runs the commands at once, each a process of its own: their results.
std::vector<Result> AllAtOnce(const std::vector<std::vector<std::string>>& commands)
{
	std::vector<Result> results(commands.size());
	std::vector<std::thread> runs;
	for (size_t i = 0; i < commands.size(); i++)
		runs.emplace_back([&, i] { results[i] = Program(commands[i]); });
	for (std::thread& run : runs)
		run.join();
	return results;
}

std::vector<std::vector<std::string>> FiftyRules(const std::string& prefix)
{
	std::vector<std::vector<std::string>> commands;
	for (int i = 0; i < 50; i++)
		commands.push_back({"rules", "add", prefix + std::to_string(i), "x/to"});
	return commands;
}

bool Listed(const std::string& rules, const std::string& from, const std::string& to)
{
	const std::string text = "\n" + rules;
	const size_t at = text.find("\n" + from + " ");
	const size_t dots = text.find("\n" + from + ".");
	const size_t line = std::min(at, dots);
	return line != std::string::npos
		&& text.substr(line, text.find('\n', line + 1) - line).find("-> " + to) != std::string::npos;
}

}

TEST_F(Cli, ManyCommandsAtOnceLoseNothing)
{
	std::vector<std::vector<std::string>> commands = FiftyRules("x/many-");
	const std::vector<std::pair<std::string, std::string>> values = {
		{"TAB:Illegal: Auto-Identify", "true"}, {"TAB:Illegal: Check Case Sensitive", "true"},
		{"TAB:Illegal: Check App-Signatures", "false"}, {"CHK:Threads", "5"},
		{"UPD:IANA: Host", "ftp.example.org"}, {"UPD:IANA: Source", "ftp"},
		{"WIN:Main: Selected Tab", "2"}, {"APP:Contact: Address", "me@example.org"}};
	for (const auto& [key, value] : values)
		commands.push_back({"config", "set", key, value});
	for (const Result& result : AllAtOnce(commands))
		EXPECT_EQ(result.code, 0) << result.err;
	const std::string rules = Program({"rules", "list"}).out;
	for (int i = 0; i < 50; i++)
		EXPECT_TRUE(Listed(rules, "x/many-" + std::to_string(i), "x/to")) << i;
	EXPECT_TRUE(Listed(rules, "image/pnm", "image/x-portable-anymap")) << "the preset stays";
	for (const auto& [key, value] : values)
		EXPECT_EQ(Program({"config", "get", key}).out, value + "\n") << key;
}

TEST_F(Cli, ASecretGoesInThroughStandardInputIntoAFileOfTheUsersAlone)
{
	const Result set = RunCommand({"/bin/sh", "-c", "printf 'pass word\\n' | exec \"$0\" config set "
		"--stdin 'UPD:IANA: Password'", PROGRAM});
	EXPECT_EQ(set.code, 0) << set.err;
	EXPECT_EQ(Program({"config", "get", "UPD:IANA: Password"}).out, "pass word\n");
	struct stat status = {};
	ASSERT_EQ(stat(SettingsFile(PREFS_MAIN).c_str(), &status), 0);
	EXPECT_EQ(status.st_mode & 0777, 0600u);
	EXPECT_EQ(Program({"config", "set", "--stdin", "UPD:IANA: Host", "also"}).code, 2)
		<< "a value and --stdin";
	// Without a value or --stdin and no terminal, nothing is asked for.
	EXPECT_EQ(RunCommand({"/bin/sh", "-c", "exec \"$0\" config set 'UPD:IANA: Password' "
		"< /dev/null", PROGRAM}).code, 2);

	// On a terminal it is asked for, and what is typed is not shown.
	const Result asked = OnTerminal({"config", "set", "UPD:IANA: Password"}, "Password: ",
		"typed secret\n");
	EXPECT_EQ(asked.code, 0) << asked.out << asked.err;
	EXPECT_NE(asked.out.find("UPD:IANA: Password: "), std::string::npos) << asked.out;
	EXPECT_EQ(asked.out.find("typed secret"), std::string::npos) << "the terminal showed it";
	EXPECT_EQ(Program({"config", "get", "UPD:IANA: Password"}).out, "typed secret\n");
}

TEST_F(Cli, AnOpenWindowShowsWhatCommandsChangeAndLosesNoneOfItWhenItCloses)
{
	OpenWindow();
	CTabIllegal* checker = PageAt<CTabIllegal>(0);
	CTabConversion* page = PageAt<CTabConversion>(2);
	ASSERT_NE(checker, nullptr);
	ASSERT_NE(page, nullptr);
	auto shown = [&](const std::string& from, const std::string& to) {
		for (int32 i = 0; CConvItem* rule = CTabConversionProbe::List(page)->ItemAt(i); i++) {
			if (rule->Type1() == from && rule->Type2() == to)
				return true;
		}
		return false;
	};
	auto ticked = [&](CTabIllegal::TOption option) {
		return CTabIllegalProbe::Option(checker, option)->Value() == B_CONTROL_ON;
	};

	ASSERT_EQ(Program({"config", "set", "TAB:Illegal: Check Case Sensitive", "true"}).code, 0);
	EXPECT_TRUE(Wait([&] { return ticked(CTabIllegal::OPT_CASE); }));
	ASSERT_EQ(Program({"rules", "add", "image/jpg", "image/jpeg"}).code, 0);
	EXPECT_TRUE(Wait([&] { return shown("image/jpg", "image/jpeg"); }));
	ASSERT_EQ(Program({"rules", "remove", "image/pnm"}).code, 0);
	EXPECT_TRUE(Wait([&] { return !shown("image/pnm", "image/x-portable-anymap"); }));

	// The user's own changes in the window, then fifty writers while it closes.
	CTabIllegalProbe::Option(checker, CTabIllegal::OPT_IDENTIFY)->SetValue(B_CONTROL_ON);
	CTabConversionProbe::FromControl(page)->SetText("x/mine");
	CTabConversionProbe::ToControl(page)->SetText("x/ours");
	page->Edit(CTabConversion::eEditAdd);
	std::vector<Result> results;
	std::thread writers([&] { results = AllAtOnce(FiftyRules("x/closing-")); });
	CloseWindow();
	// As the application does once the window has gone.
	EXPECT_EQ(GPrefsMain->Put(), B_OK);
	writers.join();
	for (const Result& result : results)
		EXPECT_EQ(result.code, 0) << result.err;

	const std::string rules = Program({"rules", "list"}).out;
	for (int i = 0; i < 50; i++)
		EXPECT_TRUE(Listed(rules, "x/closing-" + std::to_string(i), "x/to")) << i;
	EXPECT_TRUE(Listed(rules, "image/jpg", "image/jpeg"));
	EXPECT_TRUE(Listed(rules, "x/mine", "x/ours"));
	EXPECT_FALSE(Listed(rules, "image/pnm", "image/x-portable-anymap")) << rules;
	EXPECT_EQ(Program({"config", "get", "TAB:Illegal: Check Case Sensitive"}).out, "true\n");
	EXPECT_EQ(Program({"config", "get", "TAB:Illegal: Auto-Identify"}).out, "true\n");
}

// Stored values and names that a terminal would act on, on a real volume:
// a pipe gets the page's bytes, a terminal sees every control character and
// byte that is not UTF-8 escaped, JSON escapes them as JSON does.
TEST_F(Cli, WhatATypeOrNameHoldsNeverReachesATerminalRaw)
{
	REQUIRE_ROOT();
	const std::string root = MountVolume("safe");
	ASSERT_FALSE(root.empty());
	MakeFile(root + "/lines", "image/png\n");
	MakeFile(root + "/odd\x1B]0;title\x07", "foo/bar");
	MakeFile(root + "/caf\xE9", "foo/\x9B" "31m");
	MakeFile(root + "/page", "text/html; charset=UTF-8");

	const Result piped = Program({"check", root});
	EXPECT_EQ(piped.code, 1);
	EXPECT_NE(piped.out.find("image/png\n\n" + root + "/lines\n"), std::string::npos) << piped.out;
	EXPECT_NE(piped.out.find(root + "/odd\x1B]0;title\x07\n"), std::string::npos) << piped.out;

	const Result shown = OnTerminal({"check", root});
	EXPECT_EQ(shown.code, 1) << shown.out;
	// The progress line's own erasing of itself is the program's, not a name's.
	std::string text = shown.out;
	for (size_t at; (at = text.find("\r\x1B[K")) != std::string::npos;)
		text.erase(at, 4);
	for (const char* part : {"image/png\\x0A", "/odd\\x1B]0;title\\x07", "/caf\\xE9",
		"foo/\\x9B31m", "text/html; charset=UTF-8"})
		EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
	for (char c : text) {
		const unsigned char byte = static_cast<unsigned char>(c);
		EXPECT_TRUE(byte >= 0x20 ? byte != 0x7F && byte != 0x9B : c == '\n' || c == '\r')
			<< "a raw byte " << int(byte);
	}

	const Result json = Program({"check", "--format", "json", root});
	for (const std::string& line : {"{\"kind\":\"type\",\"type\":\"image/png\\u000a\",\"path\":\"" + root
		+ "/lines\"}\n", "{\"kind\":\"type\",\"type\":\"foo/bar\",\"path\":\"" + root
		+ "/odd\\u001b]0;title\\u0007\"}\n", "{\"kind\":\"parameters\",\"type\":"
		"\"text/html; charset=UTF-8\",\"path\":\"" + root + "/page\"}\n"})
		EXPECT_NE(json.out.find(line), std::string::npos) << line << json.out;
	// Qt cannot remove a name that is not UTF-8.
	unlink((root + "/caf\xE9").c_str());
}

// check takes files as well as folders, the paths find chose, and can leave
// untyped files out; the volume a check ran on going away makes it stop.
TEST_F(Cli, SingleFilesListsOfFilesAndUntypedFilesLeftOut)
{
	REQUIRE_ROOT();
	const std::string root = MountVolume("files");
	ASSERT_FALSE(root.empty());
	MakeFile(root + "/page", "text/html; charset=UTF-8");
	MakeFile(root + "/untyped", nullptr);
	MakeFile(root + "/d/good", "text/plain");
	MakeFile(root + "/d/bad", "foo/bar");
	struct Case {
		const char* name;
		std::vector<std::string> arguments;
		std::string list;  // --files-from's bytes, when not empty
		int code;
		std::string out;
	} cases[] = {
		{"one file", {"check", root + "/page"}, "", 1, "text/html; charset=UTF-8\n" + root
			+ "/page\n"},
		{"a file and a folder", {"check", root + "/untyped", root + "/d"}, "", 1,
			"<file type missing>\n" + root + "/untyped\n" + std::string(LINE) + "foo/bar\n" + root
			+ "/d/bad\n"},
		{"untyped left out", {"check", "--no-untyped", root + "/untyped", root + "/d"}, "", 1,
			"foo/bar\n" + root + "/d/bad\n"},
		{"a good file", {"check", root + "/d/good"}, "", 0, ""},
		{"a list, a folder counted, what is gone passed over",
			{"check", "--format", "json", "--files-from", "LIST"},
			root + "/d/good" + '\0' + root + "/d" + '\0' + root + "/gone" + '\0' + root + "/d/bad",
			1, "{\"kind\":\"type\",\"type\":\"foo/bar\",\"path\":\"" + root + "/d/bad\"}\n"
			"{\"summary\":\"done\",\"types\":1,\"findings\":1,\"converted\":0,\"identified\":0,"
			"\"files\":2,\"folders\":1,\"list\":{\"source\":\"built-in\",\"newest\":"
			"\"2000-09-11\"}}\n"},
	};
	for (Case& c : cases) {
		SCOPED_TRACE(c.name);
		const std::string list = mTemp->Path() + "/list";
		for (std::string& argument : c.arguments) {
			if (argument == "LIST") {
				std::ofstream(list, std::ios::binary) << c.list;
				argument = list;
			}
		}
		const Result result = Program(c.arguments);
		EXPECT_EQ(result.code, c.code) << result.err;
		EXPECT_EQ(result.out, c.out);
	}

	// The list comes through a pipe whose writer unmounts the volume before
	// it ends the list.
	const std::string fifo = mTemp->Path() + "/paths";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	// Once the check has taken the second path off the pipe, it has checked
	// the first: it reads a path only when it is done with the one before.
	std::thread writer([&] {
		const int paths = open(fifo.c_str(), O_WRONLY);
		auto give = [paths](const std::string& path) {
			const std::string bytes = path + '\0';
			EXPECT_EQ(write(paths, bytes.data(), bytes.size()), ssize_t(bytes.size()));
			for (int waiting = 0, left = 1; left > 0 && waiting < 100000; waiting++) {
				ioctl(paths, FIONREAD, &left);
				if (left > 0)
					usleep(1000);
			}
		};
		give(root + "/d/bad");
		give(root + "/d/good");
		umount2(root.c_str(), MNT_DETACH);
		close(paths);
	});
	const Result gone = Program({"check", "--format", "json", "--files-from", fifo});
	writer.join();
	EXPECT_EQ(gone.code, 1) << gone.err;
	EXPECT_NE(gone.out.find("{\"summary\":\"stopped\",\"reason\":\"volume unmounted\","),
		std::string::npos) << gone.out;
	EXPECT_NE(gone.err.find("typewarden check: stopped: the volume \"files\" was unmounted\n"),
		std::string::npos) << gone.err;
}

// What curl --xattr really stores: the whole Content-Type of a download,
// from a server of the test's own network. The value is a finding of kind
// parameters, and the conversion leaves the bare type and user.charset.
TEST_F(Cli, ADownloadThatCurlTypedIsAParametersFindingAndConvertsWithItsCharset)
{
	REQUIRE_ROOT();
	const std::string root = MountVolume("curl");
	ASSERT_FALSE(root.empty());
	const std::string download = "import http.server, subprocess, sys, threading\n"
		"class Page(http.server.BaseHTTPRequestHandler):\n"
		"    def do_GET(self):\n"
		"        body = b'<html></html>'\n"
		"        self.send_response(200)\n"
		"        self.send_header('Content-Type', 'text/html; charset=UTF-8')\n"
		"        self.send_header('Content-Length', str(len(body)))\n"
		"        self.end_headers()\n"
		"        self.wfile.write(body)\n"
		"    def log_message(self, *arguments):\n"
		"        pass\n"
		"server = http.server.HTTPServer(('127.0.0.1', 0), Page)\n"
		"threading.Thread(target=server.serve_forever, daemon=True).start()\n"
		"sys.exit(subprocess.call(['/usr/bin/curl', '-s', '--xattr', '-o', sys.argv[1],\n"
		"    'http://127.0.0.1:%d/page.html' % server.server_address[1]]))\n";
	const std::string page = root + "/page.html";
	const Result fetched = RunCommand({"/usr/bin/python3", "-c", download, page});
	ASSERT_EQ(fetched.code, 0) << fetched.err << " (is curl installed?)";
	char stored[64] = "";
	ASSERT_GT(getxattr(page.c_str(), "user.mime_type", stored, sizeof(stored) - 1), 0);
	EXPECT_STREQ(stored, "text/html; charset=UTF-8");

	const Result check = Program({"check", "--format", "json", root});
	EXPECT_EQ(check.code, 1);
	EXPECT_EQ(check.out.substr(0, check.out.find('\n') + 1), "{\"kind\":\"parameters\",\"type\":"
		"\"text/html; charset=UTF-8\",\"path\":\"" + page + "\"}\n") << check.out;

	const Result converted = Program({"check", "--convert", "--format", "json", root});
	EXPECT_EQ(converted.code, 0) << converted.out;
	EXPECT_EQ(converted.out.substr(0, converted.out.find('\n') + 1), "{\"kind\":\"converted\","
		"\"path\":\"" + page + "\",\"from\":\"text/html; charset=UTF-8\",\"type\":\"text/html\"}\n")
		<< converted.out;
	char type[64] = "", charset[64] = "";
	ASSERT_GT(getxattr(page.c_str(), "user.mime_type", type, sizeof(type) - 1), 0);
	ASSERT_GT(getxattr(page.c_str(), "user.charset", charset, sizeof(charset) - 1), 0);
	EXPECT_STREQ(type, "text/html");
	EXPECT_STREQ(charset, "UTF-8");
}

// A user's rule for a whole value with parameters that cannot be written is
// one finding: the bare type is not tried after it, so the file is told and
// counted once.
TEST_F(Cli, ARuleThatCannotBeWrittenIsOneFindingCountedOnce)
{
	REQUIRE_ROOT();
	const std::string root = MountVolume("readonly");
	ASSERT_FALSE(root.empty());
	MakeFile(root + "/p", "text/html; charset=UTF-8");
	ASSERT_EQ(Program({"rules", "add", "text/html; charset=UTF-8", "text/html"}).code, 0);
	ASSERT_TRUE(ChildProcess::RunQuietly({"mount", "-o", "remount,ro", root}));
	const Result json = Program({"check", "--convert", "--format", "json", root});
	EXPECT_EQ(json.code, 1) << json.err;
	EXPECT_EQ(json.out, "{\"kind\":\"unwritable\",\"path\":\"" + root + "/p\",\"error\":"
		"\"Read-only file system\"}\n"
		"{\"kind\":\"parameters\",\"type\":\"text/html; charset=UTF-8\",\"path\":\"" + root
		+ "/p\"}\n"
		"{\"summary\":\"done\",\"types\":2,\"findings\":2,\"converted\":0,\"identified\":0,"
		"\"files\":1,\"folders\":1,\"list\":{\"source\":\"built-in\",\"newest\":"
		"\"2000-09-11\"}}\n");
}

// A listed path out of the user's reach is a finding with the system's
// reason, as in the walk: behind a folder shut to the user, or a file whose
// type the user may not read. A path that is gone stays silent.
TEST_F(Cli, AListedPathOutOfReachIsAFindingWithTheSystemsReason)
{
	REQUIRE_ROOT();
	TempFolder open(TempFolder::IN_SYSTEM_TEMP);
	const std::string locked = open.Path() + "/locked", ok = open.Path() + "/ok";
	MakeFile(locked + "/secret", "foo/bar");
	MakeFile(ok + "/bad1", "foo/bar");
	MakeFile(ok + "/shut", "foo/bar");
	for (const std::string& path : {locked, ok + "/shut"})
		ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
	chmod(locked.c_str(), 0700);
	chmod((ok + "/shut").c_str(), 0);
	const std::string list = mTemp->Path() + "/list";
	std::ofstream(list, std::ios::binary) << locked + "/secret" + '\0' + ok + "/gone" + '\0' + ok
		+ "/shut" + '\0' + ok + "/bad1" + '\0';
	const Result denied = RunCommand({"/usr/bin/setpriv",
		"--bounding-set=-dac_override,-dac_read_search", PROGRAM, "check", "--format", "json",
		"--files-from", list});
	EXPECT_EQ(denied.code, 1) << denied.err;
	EXPECT_EQ(denied.out, "{\"kind\":\"unreadable\",\"path\":\"" + locked + "/secret\",\"error\":"
		"\"Permission denied\"}\n"
		"{\"kind\":\"unreadable\",\"path\":\"" + ok + "/shut\",\"error\":\"Permission denied\"}\n"
		"{\"kind\":\"type\",\"type\":\"foo/bar\",\"path\":\"" + ok + "/bad1\"}\n"
		"{\"summary\":\"done\",\"types\":2,\"findings\":3,\"converted\":0,\"identified\":0,"
		"\"files\":1,\"folders\":0,\"list\":{\"source\":\"built-in\",\"newest\":"
		"\"2000-09-11\"}}\n");
}
