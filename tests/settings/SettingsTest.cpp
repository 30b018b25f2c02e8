/*
 * Runs the settings store against real files in a temporary configuration folder, one folder for
 * each test of the fixture. A typical test changes a CPrefs in memory, writes it with Put, then
 * reads the file back through a second CPrefs, so that nothing held in memory can hide a bad
 * write. Many also compare the whole folder listing, which exposes leftover temporary files and
 * shows which damaged copies were kept. Later tests let two stores share one file to check how
 * their changes merge. One test outside the fixture holds the manual page to the table of
 * settings.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/Constants.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "settings/CPrefs.h"
#include "tests/common/LoopMount.h"
#include "tests/common/TempFolder.h"

namespace {

// Before any thread starts: the mounts of these tests are seen by no one else.
const bool GPrivateMounts = (UsePrivateMounts(), true);

// The lock file that every writer of the store takes, which stays.
const char* const LOCK = "Settings.lock";

// The id of a process that has ended.
pid_t EndedProcess()
{
	// Starts a short program and waits for it, which yields an id that was real but no longer
	// belongs to a running process. Gives 0 when the program cannot be started.
	pid_t pid = 0;
	char name[] = "true";
	char* argv[] = {name, nullptr};
	if (posix_spawnp(&pid, "true", nullptr, nullptr, argv, environ) != 0)
		return 0;
	// Without the wait the ended child would stay as a zombie, and its id would still count as
	// existing.
	waitpid(pid, nullptr, 0);
	return pid;
}

// The fixture only names the paths; it does not create the settings folder. A test that plants a
// file before the store has made the folder calls MakeFolder first.
class Settings : public ::testing::Test {
protected:
	std::string Folder() const { return mTemp.Config() + "/" + PREFS_FOLDER; }
	std::string File() const { return Folder() + "/" + PREFS_MAIN; }
	std::set<std::string> FolderListing() const
	{
		// Hidden entries are included because the store's temporary files start with a dot.
		// Folders are listed too, which the failed-rename test relies on.
		QStringList names = QDir(QString::fromStdString(Folder()))
			.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
		std::set<std::string> listing;
		for (const QString& name : names)
			listing.insert(name.toStdString());
		return listing;
	}
	void MakeFolder() const { QDir().mkpath(QString::fromStdString(Folder())); }

	TempFolder mTemp;
};

}  // namespace

TEST_F(Settings, FirstGetMakesTheFolderAndPutReadsBack)
{
	CPrefs prefs(PREFS_MAIN, PREFS_FOLDER);
	EXPECT_EQ(prefs.what, 'pref');
	// Get fails for want of a file, yet it has already created the folder, as the next check
	// shows.
	EXPECT_EQ(prefs.Get(), -1) << "no file yet";
	EXPECT_TRUE(BEntry(Folder().c_str()).IsDirectory());
	BDirectory dir;
	EXPECT_EQ(prefs.SettingsDir(&dir), 0);
	EXPECT_EQ(std::string(dir.Path()), Folder());

	prefs.Put("WIN:Main: Frame", BRect(30, 30, 530, 450));
	prefs.Put("WIN:Main: Selected Tab", int32(2));
	prefs.Put("TAB:Illegal: Check Case Sensitive", true);
	// AddString appends, so this name ends up with two values, and the second is read back below
	// by its index 1.
	prefs.AddString("Conversion From Type", "a/b");
	prefs.AddString("Conversion From Type", "c/d");
	EXPECT_EQ(prefs.Put(), 0);
	EXPECT_EQ(FolderListing(), std::set<std::string>({PREFS_MAIN, LOCK})) << "no temporary file left";

	CPrefs again(PREFS_MAIN, PREFS_FOLDER);
	// A field the file does not have, to show that Get replaces the contents and does not merge
	// into them.
	again.AddInt32("stale", 1);
	EXPECT_EQ(again.Get(), 0);
	EXPECT_FALSE(again.HasInt32("stale")) << "the file replaces the whole store";
	EXPECT_EQ(again.Get("WIN:Main: Frame", BRect()), BRect(30, 30, 530, 450));
	EXPECT_EQ(again.Get("WIN:Main: Selected Tab", int32(0)), 2);
	EXPECT_TRUE(again.Get("TAB:Illegal: Check Case Sensitive", false));
	const char* second = nullptr;
	EXPECT_EQ(again.FindString("Conversion From Type", 1, &second), B_OK);
	EXPECT_STREQ(second, "c/d");
}

TEST_F(Settings, TypedAccessorsTakeTheDefaultForMissingOrOtherTypes)
{
	// Put with a name changes the store in memory, while Put without arguments writes the file.
	// This test uses only the first form and touches no file.
	CPrefs prefs("x", nullptr);
	prefs.AddString("rect as text", "30 30 530 450");
	prefs.AddInt32("int", 7);
	prefs.AddBool("flag", true);
	const BRect fallback(1, 2, 3, 4);
	EXPECT_EQ(prefs.Get("missing", fallback), fallback);
	EXPECT_EQ(prefs.Get("rect as text", fallback), fallback);
	EXPECT_EQ(prefs.Get("flag", int32(5)), 5);
	EXPECT_EQ(prefs.Get("int", int32(5)), 7);
	// The stored 7 would turn into true if numbers were converted; the default false shows that
	// the type has to match exactly.
	EXPECT_FALSE(prefs.Get("int", false));
	EXPECT_TRUE(prefs.Get("flag", false));

	prefs.AddInt32("three", 1);
	prefs.AddInt32("three", 2);
	prefs.AddInt32("three", 3);
	// Three numbers become a single bool: Put drops every earlier value of the name, whatever its
	// type or count.
	EXPECT_EQ(prefs.Put("three", true), B_OK);
	type_code type = 0;
	int32 count = 0;
	EXPECT_EQ(prefs.GetInfo("three", &type, &count), B_OK);
	EXPECT_EQ(type, B_BOOL_TYPE);
	EXPECT_EQ(count, 1);
}

TEST_F(Settings, NullFolderKeepsTheFileInTheSettingsFolder)
{
	CPrefs prefs("Loose", nullptr);
	prefs.Put("n", int32(1));
	EXPECT_EQ(prefs.Put(), 0);
	EXPECT_TRUE(BEntry((mTemp.Config() + "/Loose").c_str()).IsFile());
	CPrefs again("Loose", nullptr);
	EXPECT_EQ(again.Get(), 0);
	EXPECT_EQ(again.Get("n", int32(0)), 1);
}

TEST_F(Settings, PlainFileInPlaceOfTheFolderFailsBothWays)
{
	// The parent folder has to exist before a plain file can take the place of the settings folder
	// inside it.
	QDir().mkpath(QString::fromStdString(mTemp.Config()));
	mTemp.Write("config/" + std::string(PREFS_FOLDER), "not a folder");
	CPrefs prefs(PREFS_MAIN, PREFS_FOLDER);
	prefs.Put("n", int32(1));
	EXPECT_EQ(prefs.Get(), -1);
	EXPECT_EQ(prefs.Put(), -1);
	EXPECT_EQ(prefs.Get("n", int32(0)), 1) << "a failed Get changes nothing";
	EXPECT_EQ(mTemp.Read(Folder()), "not a folder");
	BDirectory dir;
	EXPECT_NE(prefs.SettingsDir(&dir), 0);
}

TEST_F(Settings, ShorterStoreReplacesALongerFileWhole)
{
	CPrefs prefs(PREFS_MAIN, PREFS_FOLDER);
	// Fifty values make the first file far longer than the second, so a write that did not replace
	// the file whole would leave a tail and fail the size check.
	for (int32 i = 0; i < 50; i++)
		prefs.AddString("Conversion From Type", "application/x-long-old-rule");
	ASSERT_EQ(prefs.Put(), 0);
	prefs.MakeEmpty();
	prefs.Put("n", int32(3));
	ASSERT_EQ(prefs.Put(), 0);
	EXPECT_EQ(static_cast<ssize_t>(mTemp.Read(File()).size()), prefs.FlattenedSize());

	// A file that still carries a tail from an older, longer write reads fine.
	mTemp.Write("config/" + std::string(PREFS_FOLDER) + "/" + PREFS_MAIN,
		mTemp.Read(File()) + "tail of an older file");
	CPrefs again(PREFS_MAIN, PREFS_FOLDER);
	EXPECT_EQ(again.Get(), 0);
	EXPECT_EQ(again.Get("n", int32(0)), 3);
}

TEST_F(Settings, UnreadableFileIsKeptAsideBeforeAPutReplacesIt)
{
	MakeFolder();
	mTemp.Write("config/" + std::string(PREFS_FOLDER) + "/" + PREFS_MAIN, "damaged one");
	CPrefs prefs(PREFS_MAIN, PREFS_FOLDER);
	// Reading alone moves nothing; the copy is set aside by the Put that is about to replace the
	// damaged file.
	EXPECT_EQ(prefs.Get(), -1);
	prefs.Put("n", int32(1));
	EXPECT_EQ(prefs.Put(), 0);
	EXPECT_EQ(mTemp.Read(File() + ".broken"), "damaged one");

	mTemp.Write("config/" + std::string(PREFS_FOLDER) + "/" + PREFS_MAIN, "damaged two");
	// Nothing changed in memory since the last Put, but the damaged file must still be replaced
	// with the full store: the last read of this test finds n as 1. The first copy keeps its name
	// and the new one gets the next free number.
	EXPECT_EQ(prefs.Put(), 0);
	EXPECT_EQ(mTemp.Read(File() + ".broken"), "damaged one");
	EXPECT_EQ(mTemp.Read(File() + ".broken.1"), "damaged two");

	EXPECT_EQ(prefs.Put(), 0) << "a sound file is simply replaced";
	EXPECT_EQ(FolderListing(), std::set<std::string>({"Settings", "Settings.broken",
		"Settings.broken.1", LOCK}));
	CPrefs again(PREFS_MAIN, PREFS_FOLDER);
	EXPECT_EQ(again.Get(), 0);
	EXPECT_EQ(again.Get("n", int32(0)), 1);
}

TEST_F(Settings, TheNameHoldsAWholeFileWhileADamagedOneIsKeptAside)
{
	// Another process looking at any moment finds the damaged file or the new
	// one, never no file.
	MakeFolder();
	const std::string leaf = "config/" + std::string(PREFS_FOLDER) + "/" + PREFS_MAIN;
	mTemp.Write(leaf, "damaged");
	std::atomic<bool> done{false};
	std::atomic<int32> missing{0};
	// Polls the name for as long as the writes run. The count is read only after the join, when
	// the watcher can no longer add to it.
	std::thread watcher([&] {
		while (!done) {
			if (access(File().c_str(), F_OK) != 0)
				missing++;
		}
	});
	CPrefs prefs(PREFS_MAIN, PREFS_FOLDER);
	prefs.Put("n", int32(1));
	for (int32 i = 0; i < 100; i++) {
		// Damaged again in every round, so each Put has to set a copy aside as well as replace the
		// file, which is where the name could briefly vanish.
		mTemp.Write(leaf, "damaged");
		ASSERT_EQ(prefs.Put(), 0);
	}
	done = true;
	watcher.join();
	EXPECT_EQ(missing, 0);
}

TEST_F(Settings, OnlyTheNewestDamagedCopiesAreKept)
{
	// A thousand copies from earlier runs stop no save.
	MakeFolder();
	const std::string folder = "config/" + std::string(PREFS_FOLDER) + "/";
	mTemp.Write(folder + "Settings.broken", "old");
	// Together with the unnumbered one this makes exactly 1000 copies, with 999 as the highest
	// number.
	for (int32 i = 1; i < 1000; i++)
		mTemp.Write(folder + "Settings.broken." + std::to_string(i), "old");
	mTemp.Write(folder + PREFS_MAIN, "damaged");
	CPrefs prefs(PREFS_MAIN, PREFS_FOLDER);
	prefs.Put("n", int32(1));
	ASSERT_EQ(prefs.Put(), 0);
	// The new copy is numbered one above the highest present, not put into a gap, so a higher
	// number means a newer copy. Five stay, 996 to 1000; the unnumbered one goes with the oldest.
	EXPECT_EQ(FolderListing(), std::set<std::string>({"Settings", LOCK, "Settings.broken.996",
		"Settings.broken.997", "Settings.broken.998", "Settings.broken.999",
		"Settings.broken.1000"}));
	EXPECT_EQ(mTemp.Read(File() + ".broken.1000"), "damaged");
}

TEST_F(Settings, TemporaryFilesOfEndedProcessesAreRemovedByTheNextPut)
{
	MakeFolder();
	const std::string folder = "config/" + std::string(PREFS_FOLDER) + "/";
	const std::string ended = std::to_string(EndedProcess());
	// The parent process is alive during the test and is not the process that calls Put, so its
	// file must be treated as a write in progress.
	const std::string living = std::to_string(getppid());
	// One of the two belongs to another store in the same folder: a Put clears what ended
	// processes left there, not just files of its own name.
	for (const char* name : {"Settings", "Conversion Rules"})
		mTemp.Write(folder + "." + std::string(name) + ".tmp." + ended + ".0", "left by a kill");
	mTemp.Write(folder + ".Settings.tmp." + living + ".3", "still being written");
	// Has no number where the process id belongs, so it cannot be tied to an ended process and
	// must stay.
	mTemp.Write(folder + ".Settings.tmp.x.0", "not ours");
	CPrefs prefs(PREFS_MAIN, PREFS_FOLDER);
	prefs.Put("n", int32(1));
	ASSERT_EQ(prefs.Put(), 0);
	EXPECT_EQ(FolderListing(), std::set<std::string>({"Settings", LOCK, ".Settings.tmp." + living + ".3",
		".Settings.tmp.x.0"}));
}

TEST_F(Settings, FailedPutKeepsTheOldFileAndLeavesNoTemporaryFile)
{
	// A folder where the file should be: the final rename cannot replace it.
	MakeFolder();
	// The inner folder also makes the target non-empty, so it cannot be swapped out as an empty
	// directory either.
	QDir().mkpath(QString::fromStdString(File() + "/inside"));
	CPrefs prefs(PREFS_MAIN, PREFS_FOLDER);
	prefs.Put("n", int32(1));
	EXPECT_EQ(prefs.Put(), -1);
	// The first name is the blocking folder itself, still in place. The lock stays after a failure
	// just as it does after a success.
	EXPECT_EQ(FolderListing(), std::set<std::string>({PREFS_MAIN, LOCK}));
}

TEST_F(Settings, FullDiskKeepsThePreviousSettings)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "mounting a small file system needs root";
	std::string mountPoint = mTemp / "small";
	QDir().mkpath(QString::fromStdString(mountPoint));
	if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
		GTEST_SKIP() << "no tmpfs mount here";
	// Unmounts on every way out of the test body, a failed ASSERT included, and so before the
	// fixture's temporary folder is destroyed. MNT_DETACH lets it succeed even while something
	// still uses the mount.
	struct Unmount {
		std::string path;
		~Unmount() { umount2(path.c_str(), MNT_DETACH); }
	} unmount{mountPoint};
	// Moves the settings onto the small file system, and has to happen before the store works out
	// its path.
	setenv("XDG_CONFIG_HOME", mountPoint.c_str(), 1);

	CPrefs prefs(PREFS_MAIN, PREFS_FOLDER);
	prefs.Put("n", int32(1));
	ASSERT_EQ(prefs.Put(), 0);
	// File() names the place under the fixture's usual configuration folder, so the path on the
	// mount is put together here.
	std::string file = mountPoint + "/" + PREFS_FOLDER + "/" + PREFS_MAIN;
	std::string before = mTemp.Read(file);
	// Filling the disk leaves no room for a new copy of the store.
	mTemp.Write("small/filler", std::string(256 * 1024, 'x'));
	// 2000 strings of 36 characters are 72,000 bytes, more than the whole 64 KiB file system, so
	// the new copy cannot fit whatever room the filler left.
	for (int32 i = 0; i < 2000; i++)
		prefs.AddString("Conversion From Type", "application/x-a-rule-that-takes-room");
	EXPECT_EQ(prefs.Put(), -1);
	EXPECT_EQ(mTemp.Read(file), before);
	// QDir sorts by name unless told otherwise, so the list can be compared in a fixed order.
	QStringList left = QDir(QString::fromStdString(mountPoint + "/" + PREFS_FOLDER))
		.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
	EXPECT_EQ(left, QStringList({PREFS_MAIN, LOCK}));
}

TEST_F(Settings, TableKeysTakeTheTablesDefaultForMissingOtherTypeOrRefusedValues)
{
	CPrefs prefs(PREFS_MAIN, PREFS_FOLDER);
	EXPECT_EQ(prefs.Rect(PREFS_WIN_FRAME), BRect(30, 30, 530, 450)) << "nothing stored";
	prefs.Put(PREFS_WIN_FRAME, BRect(40, 50, 340, 250));
	EXPECT_EQ(prefs.Rect(PREFS_WIN_FRAME), BRect(40, 50, 340, 250));

	struct {
		int32 stored;  // -1: nothing stored
		int32 read;
	} tabCases[] = {{-1, 0}, {2, 2}, {7, 0}, {-3, 0}};
	for (const auto& c : tabCases) {
		// Clears the value of the case before, so that the first case, and any marked -1, really
		// reads a missing key.
		prefs.RemoveName(PREFS_WIN_SELECTED_TAB);
		if (c.stored != -1)
			prefs.Put(PREFS_WIN_SELECTED_TAB, c.stored);
		EXPECT_EQ(prefs.Int32(PREFS_WIN_SELECTED_TAB), c.read) << "stored " << c.stored;
	}

	EXPECT_TRUE(prefs.Bool(PREFS_TAB_SIGNATURES)) << "no stored value: the default";
	prefs.Put(PREFS_TAB_SIGNATURES, false);
	EXPECT_FALSE(prefs.Bool(PREFS_TAB_SIGNATURES));
	// A zero converted to bool would read as false; getting true shows that the default was used.
	prefs.Put(PREFS_TAB_SIGNATURES, int32(0));
	EXPECT_TRUE(prefs.Bool(PREFS_TAB_SIGNATURES)) << "a value of another type counts as missing";

	struct {
		const char* stored;
		const char* read;
	} sourceCases[] = {{"ftp", "ftp"}, {"pigeon", "auto"}, {"", "auto"}};
	for (const auto& c : sourceCases) {
		// AddString appends, so without the removal the earlier "ftp" would remain the first value
		// and answer for the later cases.
		prefs.RemoveName(UPD_IANA_SOURCE_KEY);
		prefs.AddString(UPD_IANA_SOURCE_KEY, c.stored);
		EXPECT_EQ(prefs.String(UPD_IANA_SOURCE_KEY), c.read) << "stored " << c.stored;
	}
	prefs.Put(PREFS_CHK_THREADS, int32(65));
	// The refused 65 falls back to a default that depends on the machine, so the expected number
	// is asked for instead of written down.
	EXPECT_EQ(prefs.Int32(PREFS_CHK_THREADS), CSetting::MachineThreads());
}

namespace {

// The manual page's entry of a key, as the table gives it.
std::string ManualEntry(const CSetting& setting)
{
	// Gives the exact text of one entry: the key between stars, its type, accepted values and
	// default in brackets, then the help on a line of its own and a blank line. The store is named
	// only when it is not the main one.
	std::string entry = std::string("*") + setting.mKey + "* (" + setting.TypeName() + ": "
		+ setting.Takes() + "; default: " + setting.DefaultText();
	if (std::string(setting.mStore) != PREFS_MAIN)
		entry += std::string("; in *") + setting.mStore + "*";
	if (setting.mSecret)
		entry += "; a secret: its file is the user's alone";
	return entry + ")\n:   " + setting.mHelp + "\n\n";
}

}  // namespace

TEST(SettingsTable, TheManualPageListsEveryKeyAsTheTableHasIt)
{
	std::ifstream page(TW_SOURCE_DIR "/docs/typewarden.1.md");
	const std::string text((std::istreambuf_iterator<char>(page)),
		std::istreambuf_iterator<char>());
	const size_t section = text.find("\n# SETTINGS\n");
	ASSERT_NE(section, std::string::npos) << "no SETTINGS section";
	const size_t end = text.find("\n# ", section + 1);
	// The entries start at the first line that names a key.
	const size_t first = std::min(text.find("\n*", section), end);
	std::string expected;
	// Follows the table's order, so the page must list the keys in that order too.
	for (const CSetting* setting = CSetting::Begin(); setting != CSetting::End(); setting++)
		expected += ManualEntry(*setting);
	// Starts after the newline that the search matched and runs through the one before the next
	// heading. That last newline is the second of the two that end each entry, so the final entry
	// compares whole.
	EXPECT_EQ(text.substr(first + 1, end + 1 - (first + 1)), expected)
		<< "the SETTINGS entries of docs/typewarden.1.md should read:\n" << expected;
}

TEST_F(Settings, APutWritesOnlyItsOwnChangesIntoTheFileAsItIsNow)
{
	// Two stores of one file, as the window and a command line hold them.
	struct Case {
		// Each change runs after both stores have read the same file. The first store then writes,
		// then the second, and check gets a third store that has read the result.
		const char* what;
		std::function<void(CPrefs& first, CPrefs& second)> change;
		std::function<void(const CPrefs& file)> check;
	} cases[] = {
		{"other keys", [](CPrefs& a, CPrefs& b) { a.Put("x", int32(1)); b.Put("y", int32(2)); },
			[](const CPrefs& f) {
				EXPECT_EQ(f.GetInt32("x", 0), 1);
				EXPECT_EQ(f.GetInt32("y", 0), 2);
			}},
		{"an unchanged value stays the other's",
			[](CPrefs& a, CPrefs& b) { b.Put("kept", int32(5)); a.Put("kept", int32(1)); },
			[](const CPrefs& f) { EXPECT_EQ(f.GetInt32("kept", 0), 5) << "as read: no change"; }},
		{"a removal", [](CPrefs& a, CPrefs& b) { a.RemoveName("kept"); b.Put("y", int32(3)); },
			[](const CPrefs& f) {
				// The second store still held this key in memory when it wrote; writing everything
				// it had would have brought the key back.
				EXPECT_FALSE(f.HasInt32("kept"));
				EXPECT_EQ(f.GetInt32("y", 0), 3);
			}},
		{"the same key", [](CPrefs& a, CPrefs& b) { a.Put("y", int32(7)); b.Put("y", int32(8)); },
			[](const CPrefs& f) { EXPECT_EQ(f.GetInt32("y", 0), 8) << "the last writer's"; }},
	};
	// The cases build on one another through the one file: the second needs this 1, the third
	// removes the key, and the x of the first case stays to the end.
	CPrefs seed(PREFS_MAIN, PREFS_FOLDER);
	seed.Put("kept", int32(1));
	ASSERT_EQ(seed.Put(), B_OK);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		CPrefs first(PREFS_MAIN, PREFS_FOLDER);
		CPrefs second(PREFS_MAIN, PREFS_FOLDER);
		ASSERT_EQ(first.Get(), B_OK);
		ASSERT_EQ(second.Get(), B_OK);
		c.change(first, second);
		EXPECT_EQ(first.Put(), B_OK);
		EXPECT_EQ(second.Put(), B_OK);
		CPrefs file(PREFS_MAIN, PREFS_FOLDER);
		ASSERT_EQ(file.Get(), B_OK);
		c.check(file);
		// In the first case the second store read the file before x existed, so it can have x only
		// from its own Put.
		EXPECT_TRUE(second.HasInt32("x")) << "a write takes the file's values";
	}
}

TEST_F(Settings, ARefreshShowsTheFilesChangesAndKeepsItsOwn)
{
	CPrefs window(PREFS_MAIN, PREFS_FOLDER);
	CPrefs command(PREFS_MAIN, PREFS_FOLDER);
	command.Put(PREFS_TAB_CASE, false);
	ASSERT_EQ(command.Put(), B_OK);
	ASSERT_EQ(window.Get(), B_OK);
	// Left unwritten on purpose until after the refresh, to see whether the refresh keeps it.
	window.Put(PREFS_WIN_SELECTED_TAB, int32(2));
	command.Put(PREFS_TAB_CASE, true);
	ASSERT_EQ(command.Put(), B_OK);

	std::vector<std::string> changed;
	ASSERT_EQ(window.Refresh(&changed), B_OK);
	// Only the key that differs in the file is reported; the window's own pending change is not.
	EXPECT_EQ(changed, std::vector<std::string>({PREFS_TAB_CASE}));
	EXPECT_TRUE(window.Bool(PREFS_TAB_CASE));
	EXPECT_EQ(window.Int32(PREFS_WIN_SELECTED_TAB), 2);
	// Its own change is still to be written; the command line's stays.
	command.Put(PREFS_TAB_IDENTIFY, true);
	// Written after the refresh, so the window does not know this value. Its Put must leave it
	// alone and add only the selected tab.
	ASSERT_EQ(command.Put(), B_OK);
	ASSERT_EQ(window.Put(), B_OK);
	CPrefs file(PREFS_MAIN, PREFS_FOLDER);
	ASSERT_EQ(file.Get(), B_OK);
	EXPECT_EQ(file.Int32(PREFS_WIN_SELECTED_TAB), 2);
	EXPECT_TRUE(file.Bool(PREFS_TAB_CASE));
	EXPECT_TRUE(file.Bool(PREFS_TAB_IDENTIFY));
}

TEST_F(Settings, AStoreWithASecretAndItsKeptCopiesAreTheUsersAlone)
{
	// A fixed mask makes the expected modes independent of the user's: an ordinary new file gets
	// 0666 without 022, which is 0644.
	const mode_t mask = umask(022);
	MakeFolder();
	// An old file, from before, readable by all and damaged.
	mTemp.Write("config/" + std::string(PREFS_FOLDER) + "/" + PREFS_MAIN, "damaged");
	// Starts readable by everyone, so the 0600 expected of the kept copy cannot simply be carried
	// over from the old file.
	chmod(File().c_str(), 0644);
	CPrefs main(PREFS_MAIN, PREFS_FOLDER);
	main.AddString(UPD_IANA_PASSWORD_KEY, "secret");
	ASSERT_EQ(main.Put(), B_OK);
	// This store holds no secret, so its file should keep the ordinary mode; the limit applies per
	// store, not to the whole folder.
	CPrefs rules(PREFS_CONV, PREFS_FOLDER);
	rules.AddString(PREFS_CONV_FROM, "a/b");
	ASSERT_EQ(rules.Put(), B_OK);
	umask(mask);
	struct {
		std::string file;
		mode_t mode;
	} cases[] = {{File(), 0600}, {File() + ".broken", 0600}, {File() + ".lock", 0600},
		{Folder() + "/" + PREFS_CONV, 0644}};
	for (const auto& c : cases) {
		struct stat status = {};
		ASSERT_EQ(stat(c.file.c_str(), &status), 0) << c.file;
		// The mask strips the file type bits, which st_mode holds as well.
		EXPECT_EQ(status.st_mode & 0777, c.mode) << c.file;
	}
}
