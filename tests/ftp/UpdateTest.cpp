// The update run against a real FTP server serving a small archive, and
// against scripted servers for what a real one will not do on demand.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <atomic>

#include "app/CApplication.h"
#include "registered/CRegistryUpdate.h"
#include "settings/CPrefs.h"
#include "tests/common/COutputFolder.h"
#include "tests/common/PrivateNetwork.h"
#include "tests/common/RealServer.h"
#include "tests/common/TempFolder.h"
#include "tests/common/UtcTime.h"
#include "tests/ftp/ScriptedServer.h"

namespace {

// The FTP tests' servers listen on a loopback of their own.
class PrivateNetwork : public ::testing::Environment {
public:
	// Google Test sets up its global environments before the first test suite, so this network is
	// in place before SetUpTestSuite starts a server.
	void SetUp() override { UsePrivateNetwork(); }
};

::testing::Environment* const gNetwork = ::testing::AddGlobalTestEnvironment(new PrivateNetwork);

const char* const ARCHIVE = "in-notes/iana/assignments/media-types";
const time_t DAY = 24 * 60 * 60;

// The archive: type folders with subtype files, and what a listing of it
// holds besides (a plain file, "#text#", a backup "~", a nested folder), with
// dates older and younger than six months.
class Archive {
public:
	// Each folder is added after what lies in it: creating an entry changes its folder's
	// modification time, so a date set earlier would be lost. Thus nested/inner comes before
	// nested, and nested before application.
	explicit Archive(const TempFolder& folder) : mRoot(folder / "root")
	{
		// The file dates and the expected text both come from this one reading of the clock, so
		// they agree even when midnight passes meanwhile.
		const time_t now = time(nullptr);
		const std::string base = mRoot + "/" + ARCHIVE;
		QDir().mkpath(QString::fromStdString(base));
		Add(base + "/README", false, now - 400 * DAY);
		Add(base + "/application/EDI-Consent", false, UtcTime(1998, 5, 5));
		Add(base + "/application/zip", false, now - 20 * DAY);
		Add(base + "/application/zip~", false, now - 20 * DAY);
		Add(base + "/application/#text#", false, UtcTime(2001, 1, 1));
		// One minute before the year ends in UTC: a zone one hour ahead would already show
		// 2000-01-01, so a slip in the time zone shows up in this entry.
		Add(base + "/application/vnd.x", false, UtcTime(1999, 12, 31, 23, 59));
		Add(base + "/application/nested/inner", false, UtcTime(2001, 1, 1));
		Add(base + "/application/nested", true, UtcTime(2001, 1, 1));
		Add(base + "/application", true, UtcTime(2000, 9, 11, 12));
		Add(base + "/model", true, now - 2 * DAY);
		Add(base + "/text/plain", false, UtcTime(1999, 7, 30));
		Add(base + "/text/html", false, now - 100 * DAY);
		Add(base + "/text", true, now - 30 * DAY);
		// Names are in order within each type. README, zip~, #text# and nested are left out, while
		// model, which is empty, still gets its heading.
		mExpected = "### application|2000-09-11\n"
			"EDI-Consent|1998-05-05\n"
			"vnd.x|1999-12-31\n"
			"zip|" + Date(now - 20 * DAY) + "\n"
			"### model|" + Date(now - 2 * DAY) + "\n"
			"### text|" + Date(now - 30 * DAY) + "\n"
			"html|" + Date(now - 100 * DAY) + "\n"
			"plain|1999-07-30\n";
	}

	const std::string& Root() const { return mRoot; }
	const std::string& Expected() const { return mExpected; }

private:
	static void Add(const std::string& path, bool folder, time_t mtime)
	{
		if (folder) {
			QDir().mkpath(QString::fromStdString(path));
		} else {
			QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
			FILE* file = fopen(path.c_str(), "w");
			fputs("registration\n", file);
			fclose(file);
		}
		// The date is set last, after fclose, because writing the file would move its modification
		// time to the present.
		utimbuf times = {mtime, mtime};
		utime(path.c_str(), &times);
	}

	// The listing shows the server's UTC date, and the tests run in UTC.
	static std::string Date(time_t when) { return UtcText(when, "%Y-%m-%d"); }

	std::string mRoot;
	std::string mExpected;
};

// One server and archive for every test of the suite.
class UpdateTest : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		RunInUtc();
		sFolder = new TempFolder();
		sArchive = new Archive(*sFolder);
		sServer = new RealServer(sArchive->Root());
	}

	static void TearDownTestSuite()
	{
		// Taken down in the reverse order of SetUpTestSuite: the server serves the archive's root,
		// and that lies in the folder.
		delete sServer;
		delete sArchive;
		delete sFolder;
	}

	void SetUp() override
	{
		// A port of 0 stands for a server that did not start. Skipping here also keeps the test
		// body from running, so no test meets an mOut without its folder.
		if (sServer->Port() == 0)
			GTEST_SKIP() << "pyftpdlib on /usr/bin/python3 is missing: no real FTP server";
		mOut.MakeIn(*sFolder);
	}

	// Each call makes a new update, but the output folder and both counters belong to the fixture,
	// so a second call in one test starts with what the first one left there.
	int32 RunUpdate(const std::string& host, const char* user, const char* password,
		bool passive, CRegistryUpdate::TGo go = nullptr, bool* written = nullptr)
	{
		CRegistryUpdate update(host.c_str(), user, password, std::move(go), &mTop, &mSub);
		update.SetSource(CRegistryUpdate::SOURCE_FTP);
		update.SetOutputFolder(mOut.Path().c_str());
		update.SetPassive(passive);
		update.SetTimeLimit(5000000);
		const int32 result = update.Run();
		if (written != nullptr)
			*written = update.Written();
		return result;
	}

	static TempFolder* sFolder;
	static Archive* sArchive;
	static RealServer* sServer;
	COutputFolder mOut;
	// The counters start at -1, a value no count can have, so a counter that was never set differs
	// from a count of zero.
	std::atomic<int32> mTop{-1};
	std::atomic<int32> mSub{-1};
};

TempFolder* UpdateTest::sFolder = nullptr;
Archive* UpdateTest::sArchive = nullptr;
RealServer* UpdateTest::sServer = nullptr;

}

TEST_F(UpdateTest, WritesTheArchiveAsAListInBothModes)
{
	for (const bool passive : {true, false}) {
		SCOPED_TRACE(passive ? "passive" : "active");
		bool written = false;
		EXPECT_EQ(RunUpdate(sServer->Host(), "anonymous", ANONYMOUS_PASSWORD, passive, nullptr,
			&written), 0);
		// The second round finds the first round's list in the same folder, and the text alone
		// could not tell whether it was written again. This flag does.
		EXPECT_TRUE(written);
		EXPECT_EQ(mOut.Stored(), sArchive->Expected());
		// The types are application, model and text. The subtypes are counted over all of them:
		// three in application, none in model, two in text.
		EXPECT_EQ(mTop.load(), 3);
		EXPECT_EQ(mSub.load(), 5);
		// The list, and beside it the source it came from; nothing else.
		EXPECT_EQ(QDir(QString::fromStdString(mOut.Path())).entryList(QDir::Files | QDir::Hidden),
			QStringList({"mimetypes", "mimetypes.source"}));
	}
}

// PASV names IPv4 addresses only: over IPv6 the data connection is asked for
// with EPSV, and the host is written in brackets with its port.
TEST_F(UpdateTest, AServerOnIPv6GivesTheSameList)
{
	RealServer server(TW_SOURCE_DIR "/tests/common/ftp_server.py", {sArchive->Root(), "::1"});
	if (server.Port() == 0)
		GTEST_SKIP() << "no FTP server on ::1: this machine has no IPv6 loopback";
	bool written = false;
	// The brackets keep the colons of the address apart from the one before the port.
	EXPECT_EQ(RunUpdate("[::1]:" + std::to_string(server.Port()), "anonymous",
		ANONYMOUS_PASSWORD, true, nullptr, &written), 0);
	EXPECT_TRUE(written);
	EXPECT_EQ(mOut.Stored(), sArchive->Expected());
}

TEST_F(UpdateTest, AFailedOrStoppedRunKeepsTheOldList)
{
	const std::string nobody = ScriptedServer::HostWithoutServer();
	// A stop once the first type was found.
	const CRegistryUpdate::TGo stopSoon = [this] { return mTop.load() < 1; };
	struct Case {
		const char* name;
		std::string host;
		const char* user;
		const char* password;
		CRegistryUpdate::TGo go;
		int32 result;
	};
	// "stopped" has to stay last, since the check of mTop after the loop reads what that run left.
	// A stop is no error: the run returns 0, and only Written() tells that no list was stored.
	const Case cases[] = {
		{"no server", nobody, "anonymous", "x", nullptr, -1},
		{"refused password", sServer->Host(), "alice", "wrong", nullptr, -1},
		{"stopped", sServer->Host(), "anonymous", "x", stopSoon, 0},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		// Starts as true, so the check below passes only if the run itself reported false.
		bool written = true;
		EXPECT_EQ(RunUpdate(test.host, test.user, test.password, true, test.go, &written),
			test.result);
		EXPECT_FALSE(written);
		EXPECT_EQ(mOut.Stored(), OLD_LIST);
	}
	EXPECT_EQ(mTop.load(), 1);
	// The same user and folder as before, now with the right password: the failed runs left
	// nothing behind that hinders a later one.
	EXPECT_EQ(RunUpdate(sServer->Host(), "alice", "secret", true), 0);
	EXPECT_EQ(mOut.Stored(), sArchive->Expected());
}

TEST_F(UpdateTest, TheListGoesIntoTheSettingsFolderNamedByTheSettings)
{
	TempFolder home;
	// FromSettings is given only the stop function and the counters. Host, password and source
	// reach it through this global, so they must be set before the call.
	GPrefsMain = new CPrefs("Settings", "Typewarden");
	GPrefsMain->AddString(UPD_IANA_HOST_KEY, sServer->Host().c_str());
	GPrefsMain->AddString(UPD_IANA_PASSWORD_KEY, "user@example.org");
	GPrefsMain->AddString(UPD_IANA_SOURCE_KEY, "ftp");
	std::atomic<int32> top{0};
	std::atomic<int32> sub{0};
	CRegistryUpdate update = CRegistryUpdate::FromSettings([] { return true; }, &top, &sub);
	EXPECT_EQ(update.Run(), 0);
	EXPECT_TRUE(update.Written());
	EXPECT_EQ(home.Read(home.Config() + "/Typewarden/mimetypes"), sArchive->Expected());
	// No settings folder to be had, and no program folder: nothing is written.
	QDir(QString::fromStdString(home.Config() + "/Typewarden")).removeRecursively();
	// While a plain file has this name, no folder can be created there. The same update object
	// runs again, so Written() has to go back from true to false.
	home.Write("config/Typewarden", "a plain file in the folder's place");
	EXPECT_EQ(update.Run(), -1);
	EXPECT_FALSE(update.Written());
	delete GPrefsMain;
	// The pointer is global and outlives this test; cleared, it does not point to the deleted
	// settings.
	GPrefsMain = nullptr;
}

namespace {

typedef ScriptedServer::Connection Conn;

// Serves one listing in passive mode after the client's TYPE and PASV.
void ServeListing(Conn& c, const std::string& listing)
{
	c.EnterPassive();
	c.Answer("150 listing");
	// The client may connect as soon as it has the PASV reply; the connection then waits in the
	// listener's queue until it is accepted here. Closing it marks the end of the listing, and the
	// 226 follows.
	c.Deliver(c.AcceptData(), {listing});
}

}

TEST(UpdateScripted, ListingLinesFoldersThatCannotBeEnteredAndBrokenRuns)
{
	RunInUtc();
	const std::string top =
		"total 3\r\n"
		"drwxr-xr-x   2 0 0 4096 Sep 11  2000 audio\r\n"
		"-rw-r--r--   1 0 0  100 Sep 11  2000 README\r\n"
		"drwxr-xr-x   2 0 0 4096 Sep 11  2000 .\r\n"
		"lrwxrwxrwx   1 0 0    4 Sep 11  2000 link -> text\r\n"
		"drwxr-xr-x   2 0 0 4096 Sep 11 200x text\n"
		"drwxr-xr-x   2 0 0 4096 Sep 11  2000 unterminated";
	// A line longer than any the list takes names nothing.
	const std::string sub =
		"-rw-r--r--   1 0 0  100 Jul 30  1999 plain\r\n"
		"-rw-r--r--   1 0 0  100 Jul 30  1999 plain~\r\n"
		"-rw-r--r--   1 0 0  100 " + std::string(3000, 'x') + " Jul 30  1999 overlong\r\n"
		"drwxr-xr-x   2 0 0 4096 Jul 30  1999 inner\r\n"
		"-rw-r--r--   1 0 0  100 no date here html\r\n";
	// COMPLETE plays the whole run, CONNECTION_LOST hangs up after the client has entered text but
	// before its listing, and NO_ARCHIVE refuses the first change of folder.
	enum TEnd { COMPLETE, CONNECTION_LOST, NO_ARCHIVE };
	for (const TEnd end : {COMPLETE, CONNECTION_LOST, NO_ARCHIVE}) {
		SCOPED_TRACE(end);
		ScriptedServer server([&](Conn& c) {
			c.Send("220 ready\r\n");
			c.Answer("331 password please");
			c.Answer("230 in");
			if (end == NO_ARCHIVE) {
				c.Answer("550 no such folder");
				c.Answer("221 bye");
				return;
			}
			c.Answer("250 archive");
			ServeListing(c, top);
			// After this refusal the client is still in the archive folder, so the script expects
			// the next type at once, with no step back up in between.
			c.Answer("550 audio is closed");
			c.Answer("250 text");
			if (end == CONNECTION_LOST) {
				c.Close();
				return;
			}
			ServeListing(c, sub);
			c.Answer("250 back");
			c.Answer("221 bye");
		});
		TempFolder folder;
		const std::string stored = folder.Write("mimetypes", OLD_LIST);
		std::atomic<int32> foundTop{0};
		std::atomic<int32> foundSub{0};
		CRegistryUpdate update(server.Host().c_str(), "anonymous", "pw", nullptr, &foundTop,
			&foundSub);
		update.SetSource(CRegistryUpdate::SOURCE_FTP);
		update.SetOutputFolder(folder.Path().c_str());
		update.SetTimeLimit(5000000);
		EXPECT_EQ(update.Run(), end == COMPLETE ? 0 : -1);
		EXPECT_EQ(update.Written(), end == COMPLETE);
		// audio keeps its heading though it could not be entered. text and html stay without a
		// readable date, while plain~, the overlong line and the folder inner are dropped.
		EXPECT_EQ(folder.Read(stored), end != COMPLETE ? std::string(OLD_LIST)
			: "### audio|2000-09-11\n### text|\?\?\?\?-\?\?-\?\?\nplain|1999-07-30\nhtml|\?\?\?\?-\?\?-\?\?\n");
		// Transcript joins the script's thread, so it is called after Run, whose requests the
		// script waits for.
		const std::vector<std::string> sent = server.Transcript();
		ASSERT_GE(sent.size(), 4u);
		EXPECT_EQ(sent[2], "CWD in-notes/iana/assignments/media-types/");
		EXPECT_EQ(sent.back() == "QUIT", end != CONNECTION_LOST);
		if (end == NO_ARCHIVE) {
			EXPECT_EQ(sent.size(), 4u);
			continue;
		}
		ASSERT_GE(sent.size(), 8u);
		// Before this come USER, PASS, the change to the archive, TYPE, PASV and the listing
		// request, at 0 to 5.
		EXPECT_EQ(sent[6], "CWD audio");
		EXPECT_EQ(sent[7], "CWD text");
		EXPECT_EQ(foundTop.load(), 2);
	}
}

// The listings of one update together are held to the limit, as an HTTPS
// body is: each alone is below it.
TEST(UpdateScripted, TheListingsTogetherStayWithinTheLimit)
{
	const std::string top = "drwxr-xr-x   2 0 0 4096 Sep 11  2000 audio\r\n"
		"drwxr-xr-x   2 0 0 4096 Sep 11  2000 text\r\n";
	std::string sub;
	// Ends at 614400 bytes or slightly more. Two such listings make at least 1228800, above the
	// 1048576 allowed below, so the second one crosses the limit.
	for (int number = 0; sub.size() < 600 * 1024; number++)
		sub += "-rw-r--r--   1 0 0  100 Jul 30  1999 vnd.filler." + std::to_string(number) + "\r\n";
	ScriptedServer server([&](Conn& c) {
		c.Send("220 ready\r\n");
		c.Answer("331 password please");
		c.Answer("230 in");
		c.Answer("250 archive");
		ServeListing(c, top);
		for (const char* reply : {"250 audio", "250 text"}) {
			c.Answer(reply);
			ServeListing(c, sub);
			c.Answer("250 back");
		}
		c.Answer("221 bye");
	});
	TempFolder folder;
	const std::string stored = folder.Write("mimetypes", OLD_LIST);
	CRegistryUpdate update(server.Host().c_str(), "anonymous", "pw", nullptr, nullptr, nullptr);
	update.SetSource(CRegistryUpdate::SOURCE_FTP);
	update.SetOutputFolder(folder.Path().c_str());
	update.SetTimeLimit(5000000);
	update.SetMaxListingBytes(1024 * 1024);
	EXPECT_EQ(update.Run(), -1);
	EXPECT_FALSE(update.Written());
	EXPECT_EQ(folder.Read(stored), OLD_LIST);
	EXPECT_STREQ(update.FtpFailure().String(), "the archive's listings are larger than 1 MiB");
	// ReadLine keeps complete lines only, so a script still reading when the client has gone adds
	// nothing after QUIT.
	EXPECT_EQ(server.Transcript().back(), "QUIT");
}
