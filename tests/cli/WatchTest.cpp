// "typewarden watch" as its users meet it: the built program watching a
// loop-mounted ext4 volume, real writer processes, by both mechanisms:
// fanotify as root, inotify under setpriv without CAP_SYS_ADMIN.
#include <sys/mount.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/common/ChildProcess.h"
#include "tests/common/LoopMount.h"
#include "tests/common/TempFolder.h"

namespace {

// TW_BINARY_DIR has to be a string literal given by the build, since the two parts are joined at
// compile time.
const char* const PROGRAM = TW_BINARY_DIR "/bin/typewarden";

// The script is a single argument to sh, so callers put each path in single quotes, and a path
// must not hold one itself. Steps are joined with && where an earlier failure has to fail the
// whole script.
bool Shell(const std::string& script)
{
	return ChildProcess::RunQuietly({"sh", "-c", script}, 120000);
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa". The part must not be empty.
size_t Occurrences(const std::string& text, const std::string& part)
{
	size_t count = 0;
	for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
		count++;
	return count;
}

// The running guard; what it says on both outputs, in one text (with
// toFull, its standard output goes to /dev/full instead).
class Guard {
public:
	Guard(bool inotify, std::vector<std::string> arguments, bool toFull = false)
	{
		mChild.MergeErrors();
		// The command line is built from back to front, each layer put before what is already
		// there. With both flags it becomes sh, its script, setpriv, the program, "watch" and then
		// the test's arguments.
		arguments.insert(arguments.begin(), "watch");
		arguments.insert(arguments.begin(), PROGRAM);
		// Without CAP_SYS_ADMIN in the bounding set the program cannot regain it on exec, even as
		// root. Start() checks that inotify is then what it reports.
		if (inotify)
			arguments.insert(arguments.begin(), {"/usr/bin/setpriv", "--bounding-set=-sys_admin"});
		// The order of the redirections matters: errors first go where standard output still
		// points, the output the test reads, and only then does standard output move to /dev/full.
		// The last "sh" fills $0, so that "$@" begins with the real command, and exec leaves no
		// shell in between to catch the signals.
		if (toFull)
			arguments.insert(arguments.begin(), {"/bin/sh", "-c", "exec \"$@\" 2>&1 >/dev/full",
				"sh"});
		// Copied before the erase, which would destroy the string that front() refers to.
		const std::string program = arguments.front();
		arguments.erase(arguments.begin());
		mStarted = mChild.Start(program, arguments);
	}

	// Waits (up to a minute, for a loaded machine) until the text was said.
	bool WaitFor(const std::string& text)
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
		while (mChild.Output().find(text) == std::string::npos) {
			// The text is looked for once more when the guard has ended or time is up, as it may
			// have come in after the loop's last look. All output since the start is searched, so
			// a text said before the call counts as well.
			if (!mChild.Running() || std::chrono::steady_clock::now() > end)
				return mChild.Output().find(text) != std::string::npos;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return true;
	}
	std::string Said() { return mChild.Output(); }
	void Signal(int signal) { mChild.Signal(signal); }
	// The exit code once it ended, -1 when it did not.
	int Ended()
	{
		if (!mChild.Wait(60000))
			return -1;
		for (int code : {0, 1, 2, 130}) {
			if (mChild.ExitedWith(code))
				return code;
		}
		// It ended, but with a code not listed above or by a signal, which keeps this apart from
		// the -1 of a guard still running.
		return -2;
	}
	bool Started() const { return mStarted; }

private:
	ChildProcess mChild;
	bool mStarted = false;
};

struct Mechanism {
	// Becomes the last part of the test's name, where gtest takes only letters, digits and
	// underscores.
	const char* name;
	bool inotify;
};

class Watch : public ::testing::TestWithParam<Mechanism> {
protected:
	void SetUp() override
	{
		if (geteuid() != 0)
			GTEST_SKIP() << "real mounts need root: run the tests as root to watch a volume";
		mVolume = std::make_unique<Mount>(mPlace, "v", "watched", "ext4", nullptr, "32M");
		ASSERT_TRUE(mVolume->Mounted());
		mTree = mVolume->Point() + "/tree";
		// On the same volume as the tree, so that mv from here is a mere rename: the file enters
		// the tree without being written or typed there.
		mOutside = mVolume->Point() + "/outside";
		ASSERT_TRUE(Shell("mkdir -p '" + mTree + "/sub' '" + mOutside + "'"));
	}

	// The guard, once it said that it watches and how.
	std::unique_ptr<Guard> Start(std::vector<std::string> arguments, bool toFull = false)
	{
		// The checks here do not stop the test, because gtest's ASSERT macros need a function that
		// returns void. Waiting for the "watching" line matters: a change made before it could
		// come too early to be noticed.
		auto guard = std::make_unique<Guard>(GetParam().inotify, std::move(arguments), toFull);
		EXPECT_TRUE(guard->Started());
		EXPECT_TRUE(guard->WaitFor(std::string("typewarden watch: watching ")))
			<< guard->Said();
		EXPECT_NE(guard->Said().find(GetParam().inotify ? " folders with inotify"
			: " with fanotify"), std::string::npos) << guard->Said();
		return guard;
	}

	TempFolder mSettings;
	QTemporaryDir mPlace;
	// Declared after mPlace and therefore destroyed before it, so the mount goes before the folder
	// it was made in.
	std::unique_ptr<Mount> mVolume;
	std::string mTree;
	std::string mOutside;
};

TEST_P(Watch, TellsEachNewVerdictOfWhatIsWrittenRetypedOrMovedInAndWhatIsFixed)
{
	ASSERT_TRUE(Shell("echo a > '" + mOutside + "/moved' && setfattr -n user.mime_type -v "
		"image/bad '" + mOutside + "/moved'"));
	auto guard = Start({mTree});
	if (GetParam().inotify) {
		// The two are the tree itself and its "sub"; "outside" lies beside the tree and is not
		// counted.
		EXPECT_NE(guard->Said().find("watching 2 folders with inotify"), std::string::npos);
	}
	const std::string file = mTree + "/file";
	ASSERT_TRUE(Shell("echo a > '" + file + "'"));
	// Each verdict is awaited before the next change, otherwise the guard might see only the last
	// state of the file and tell one verdict instead of three.
	ASSERT_TRUE(guard->WaitFor("missing\t<file type missing>\t" + file + "\n"));
	ASSERT_TRUE(Shell("setfattr -n user.mime_type -v text/wrong '" + file + "'"));
	ASSERT_TRUE(guard->WaitFor("type\ttext/wrong\t" + file + "\n"));
	ASSERT_TRUE(Shell("setfattr -n user.mime_type -v text/plain '" + file + "'"));
	ASSERT_TRUE(guard->WaitFor("fixed\ttext/plain\t" + file + "\n"));

	// Moved in; a deep new tree; a name with a tab and an escape in it.
	ASSERT_TRUE(Shell("cd '" + mTree + "' && mv '" + mOutside + "/moved' sub/moved"
		" && mkdir -p deep/a/b/c && printf x > deep/a/b/c/new"
		" && setfattr -n user.mime_type -v image/worse deep/a/b/c/new"
		" && printf x > \"$(printf 'odd\\t\\033[2Jname')\""));
	EXPECT_TRUE(guard->WaitFor("type\timage/bad\t" + mTree + "/sub/moved\n"));
	EXPECT_TRUE(guard->WaitFor("\timage/worse\t" + mTree + "/deep/a/b/c/new\n"));
	// The shell's printf makes a real tab and escape character of the name. They must come out as
	// \x09 and \x1B, since a raw tab would look like a field separator of the line.
	EXPECT_TRUE(guard->WaitFor("missing\t<file type missing>\t" + mTree + "/odd\\x09\\x1B[2Jname\n"));
	// The same verdict again is no news: a second write of the same type.
	ASSERT_TRUE(Shell("cd '" + mTree + "' && sleep 0.2 && echo b >> sub/moved && echo end > marker"));
	// The marker is written last, so its verdict shows that the guard has got past the second
	// write. Only then does a count of one mean that nothing was repeated.
	ASSERT_TRUE(guard->WaitFor("\t" + mTree + "/marker\n"));
	EXPECT_EQ(Occurrences(guard->Said(), "\t" + mTree + "/sub/moved\n"), 1u) << guard->Said();

	guard->Signal(SIGINT);
	// 130 is the shell's convention for an end by SIGINT: 128 plus signal number 2.
	EXPECT_EQ(guard->Ended(), 130);
}

TEST_P(Watch, ConvertsAndIdentifiesWithoutJudgingItsOwnWritesAgainInJsonWithTheTime)
{
	// The rule is stored before the guard starts, so that --convert finds it. The photo goes
	// through this rule, while the picture comes in untyped and is identified by the PNG signature
	// it holds.
	ASSERT_TRUE(ChildProcess::RunQuietly({PROGRAM, "rules", "add", "image/jpg", "image/jpeg"}));
	auto guard = Start({"--convert", "--identify", "--format", "json", mTree});
	// Typed before it comes in, so its first verdict is its type's.
	ASSERT_TRUE(Shell("cd '" + mOutside + "' && printf x > photo && setfattr -n user.mime_type"
		" -v image/jpg photo && mv photo '" + mTree + "/photo' && printf '\\211PNG\\r\\n\\032\\n'"
		" > '" + mTree + "/picture'"));
	ASSERT_TRUE(guard->WaitFor("\"kind\":\"fixed\",\"type\":\"image/jpeg\",\"path\":\"" + mTree
		+ "/photo\",\"converted_from\":\"image/jpg\"}\n")) << guard->Said();
	ASSERT_TRUE(guard->WaitFor("\"kind\":\"fixed\",\"type\":\"image/png\",\"path\":\"" + mTree
		+ "/picture\"}\n")) << guard->Said();
	// The pause gives events caused by the guard's own type changes time to arrive. If it judged
	// them again, photo or picture would be told a second time before the marker.
	ASSERT_TRUE(Shell("sleep 0.3 && echo > '" + mTree + "/marker'"));
	ASSERT_TRUE(guard->WaitFor("/marker\"}\n"));
	EXPECT_EQ(Occurrences(guard->Said(), mTree + "/photo\""), 1u) << guard->Said();
	EXPECT_EQ(Occurrences(guard->Said(), mTree + "/picture\""), 1u) << guard->Said();
	const std::regex timed("\\{\"time\":\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z\","
		"\"kind\":\"(fixed|missing|type)\",");
	std::string said = guard->Said();
	// Takes whole lines only; a last line without its newline yet is left out. Lines with the
	// program's own prefix are messages and not JSON, so they are not matched.
	for (size_t start = 0, end; (end = said.find('\n', start)) != std::string::npos;
		start = end + 1) {
		const std::string line = said.substr(start, end - start);
		if (line.rfind("typewarden watch:", 0) != 0) {
			EXPECT_TRUE(std::regex_search(line, timed)) << line;
		}
	}

	// A service manager's stop is no failure.
	guard->Signal(SIGTERM);
	EXPECT_EQ(guard->Ended(), 0);
}

// Files typed by another writer right after they are made: the guard's
// identification never writes over such a type, whichever comes first.
TEST_P(Watch, IdentifyingNeverOverwritesATypeAnotherWriterGaveMeanwhile)
{
	auto guard = Start({"--identify", mTree});
	const int FILES = 40;
	// Between the echo and the setfattr of each file there is a moment without a type, in which
	// the guard may begin to identify it. Forty files give that race many chances to go either
	// way.
	ASSERT_TRUE(Shell("cd '" + mTree + "' && for i in $(seq " + std::to_string(FILES) + "); do"
		" echo y > f$i; setfattr -n user.mime_type -v image/x-mine f$i; done; echo end > marker"));
	// The marker gets no type from the script, so the guard itself has to identify it, after the
	// files made before it.
	ASSERT_TRUE(guard->WaitFor("fixed\ttext/plain\t" + mTree + "/marker\n")) << guard->Said();
	for (int i = 1; i <= FILES; i++) {
		const std::string file = mTree + "/f" + std::to_string(i);
		char type[64] = "";
		// getxattr adds no terminating zero, so one byte of the zeroed buffer is kept back for it.
		ASSERT_GT(getxattr(file.c_str(), "user.mime_type", type, sizeof(type) - 1), 0) << file;
		EXPECT_STREQ(type, "image/x-mine") << file;
	}
	// Only what the guard wrote is its fix.
	EXPECT_EQ(Occurrences(guard->Said(), "fixed\timage/x-mine\t"), 0u) << guard->Said();
	guard->Signal(SIGINT);
	EXPECT_EQ(guard->Ended(), 130);
}

TEST_P(Watch, InitialChecksTheTreesFirstAndThenWatches)
{
	ASSERT_TRUE(Shell("printf x > '" + mTree + "/sub/before' && setfattr -n user.mime_type -v"
		" text/before '" + mTree + "/sub/before'"));
	// The file was typed before the guard started, so no event can report it; only the initial
	// check can find it.
	auto guard = Start({"--initial", mTree});
	EXPECT_TRUE(guard->WaitFor("type\ttext/before\t" + mTree + "/sub/before\n"));
	ASSERT_TRUE(Shell("printf x > '" + mTree + "/after'"));
	EXPECT_TRUE(guard->WaitFor("missing\t<file type missing>\t" + mTree + "/after\n"));
	guard->Signal(SIGTERM);
	EXPECT_EQ(guard->Ended(), 0);
}

TEST_P(Watch, LostEventsAreSaidAndTheTreeCheckedAgainWithEveryWrongFileToldOnce)
{
	auto guard = Start({mTree});
	// Stopped, the guard reads nothing while more happens than the kernel queues.
	guard->Signal(SIGSTOP);
	// The 20000 new files alone outnumber the kernel's default queue of 16384 events. Then f1, f11
	// up to f19991 get a wrong type, 2000 files, and f2, f12 up to f19992 a good one.
	ASSERT_TRUE(Shell("cd '" + mTree + "/sub' && for i in $(seq 20000); do : > f$i; done"
		" && for i in $(seq 1 10 20000); do setfattr -n user.mime_type -v text/wrong f$i; done"
		" && for i in $(seq 2 10 20000); do setfattr -n user.mime_type -v text/plain f$i; done"));
	guard->Signal(SIGCONT);
	EXPECT_TRUE(guard->WaitFor("typewarden watch: events were lost; checking \"" + mTree
		+ "\" again"));
	ASSERT_TRUE(Shell("printf x > '" + mTree + "/marker'"));
	ASSERT_TRUE(guard->WaitFor("\t" + mTree + "/marker\n"));
	const std::string said = guard->Said();
	EXPECT_EQ(Occurrences(said, "type\ttext/wrong\t"), 2000u);
	// The first and last of the wrongly typed files. The newline keeps f1 from also matching f11
	// or f19991.
	EXPECT_EQ(Occurrences(said, "type\ttext/wrong\t" + mTree + "/sub/f1\n"), 1u);
	EXPECT_EQ(Occurrences(said, "type\ttext/wrong\t" + mTree + "/sub/f19991\n"), 1u);
	// The guard was stopped until f2 had its good type, so it never had a reason to name it.
	EXPECT_EQ(Occurrences(said, mTree + "/sub/f2\n"), 0u);
	guard->Signal(SIGTERM);
	EXPECT_EQ(guard->Ended(), 0);
}

TEST_P(Watch, AVolumeUnmountedLazilyEndsItWithAPlainMessage)
{
	auto guard = Start({mTree});
	// MNT_DETACH takes the volume away at once even while it is in use. No signal is sent, so the
	// guard has to notice this and end by itself.
	ASSERT_EQ(umount2(mVolume->Point().c_str(), MNT_DETACH), 0);
	EXPECT_EQ(guard->Ended(), 1);
	EXPECT_NE(guard->Said().find("typewarden watch: the volume of \"" + mTree
		+ "\" was unmounted\n"), std::string::npos) << guard->Said();
}

// A guard whose verdicts can no longer be written stops and says why.
TEST_P(Watch, AVerdictThatCannotBeWrittenEndsItWithTheReason)
{
	// Start() still sees the "watching" line because that goes to standard error; the verdict goes
	// to /dev/full, where each write fails for lack of space.
	auto guard = Start({mTree}, true);
	ASSERT_TRUE(Shell("echo x > '" + mTree + "/bad' && setfattr -n user.mime_type -v foo/bar '"
		+ mTree + "/bad'"));
	EXPECT_EQ(guard->Ended(), 1);
	EXPECT_NE(guard->Said().find("typewarden: write error: No space left on device\n"),
		std::string::npos) << guard->Said();
}

INSTANTIATE_TEST_SUITE_P(BothMechanisms, Watch,
	::testing::Values(Mechanism{"fanotify", false}, Mechanism{"inotify", true}),
	[](const ::testing::TestParamInfo<Mechanism>& info) { return info.param.name; });

TEST(WatchSetting, WithoutAPathItWatchesTheFoldersOfTheSettingAndWithoutThoseItRefuses)
{
	REQUIRE_ROOT();
	TempFolder folder;
	ChildProcess refused;
	refused.MergeErrors();
	ASSERT_TRUE(refused.Start(PROGRAM, {"watch"}));
	ASSERT_TRUE(refused.Wait(60000));
	EXPECT_TRUE(refused.ExitedWith(2));
	EXPECT_NE(refused.Output().find("set the folders of \"WCH:Paths\""), std::string::npos)
		<< refused.Output();

	const std::string one = folder.Path() + "/one", two = folder.Path() + "/two";
	ASSERT_TRUE(Shell("mkdir '" + one + "' '" + two + "'"));
	// The setting holds one folder per line, and reading it back below must give the same text,
	// final newline included.
	ASSERT_TRUE(ChildProcess::RunQuietly({PROGRAM, "config", "set", "WCH:Paths",
		one + "\n" + two + "\n"}));
	ChildProcess listed;
	ASSERT_TRUE(listed.Start(PROGRAM, {"config", "get", "WCH:Paths"}) && listed.Wait(60000));
	EXPECT_EQ(listed.Output(), one + "\n" + two + "\n");
	// No path is passed, so the two trees can come only from the setting.
	Guard guard(false, {});
	ASSERT_TRUE(guard.WaitFor("watching 2 trees"));
	ASSERT_TRUE(Shell("echo x > '" + two + "/file'"));
	EXPECT_TRUE(guard.WaitFor("missing\t<file type missing>\t" + two + "/file\n"));
	guard.Signal(SIGTERM);
	EXPECT_EQ(guard.Ended(), 0);
}

TEST(WatchLimit, ReachingTheInotifyLimitNamesTheSettingAndTheNumberNeeded)
{
	REQUIRE_ROOT();
	TempFolder folder;
	ASSERT_TRUE(Shell("mkdir -p '" + folder.Path() + "/tree/a/b/c' '" + folder.Path()
		+ "/tree/d'"));
	// A user namespace of its own has a watch limit of its own, which its root may lower;
	// fanotify is not its to use.
	ChildProcess guard;
	guard.MergeErrors();
	// The limit is lowered before exec puts the program in the shell's place. In the inner script
	// $0 is the program and $1 the tree.
	ASSERT_TRUE(guard.Start("unshare", {"--user", "--map-root-user", "sh", "-c",
		"echo 2 > /proc/sys/user/max_inotify_watches && exec \"$0\" watch \"$1\"", PROGRAM,
		folder.Path() + "/tree"}));
	ASSERT_TRUE(guard.Wait(60000));
	EXPECT_TRUE(guard.ExitedWith(1));
	// Five folders are the tree, a, b, c and d. The message must give the full number needed, not
	// just the point where the limit of 2 stopped it.
	EXPECT_NE(guard.Output().find("inotify cannot watch all 5 folders: the limit "
		"fs.inotify.max_user_watches (2) is reached; raise it to at least 5"), std::string::npos)
		<< guard.Output();
}

}
