// The FTP client against a scripted server: replies, Telnet commands, log-in
// answers, data connections in both modes, bounds, time limits and stops.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ftp/CFtp.h"
#include "tests/common/TempFolder.h"
#include "tests/ftp/ScriptedServer.h"

namespace {

typedef ScriptedServer::Connection Conn;

// Between the blocks of a transfer, so that each comes in a read of its own.
const auto BLOCK_PAUSE = std::chrono::milliseconds(30);

// Answers TYPE and PASV, then LIST with the given data sent in blocks.
void ServePassiveList(Conn& c, const std::vector<std::string>& blocks)
{
	c.EnterPassive("192,0,2,7");
	c.Answer("150 here it comes");
	c.Deliver(c.AcceptData(), blocks, BLOCK_PAUSE);
}

// Answers PORT by connecting back, then the transfer request with the given
// data sent in blocks.
void ServeActive(Conn& c, const char* command, const std::vector<std::string>& blocks)
{
	// Answer() hands back the request it replied to, here "PORT " and six numbers. Cutting off the
	// first 5 characters leaves the numbers that ConnectBack() needs.
	const std::string port = c.Answer("200 port ok");
	c.Answer(std::string("150 sending ") + command);
	c.Deliver(Conn::ConnectBack(port.substr(5)), blocks, BLOCK_PAUSE);
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
	// compare() stops at the end of a shorter text, so "US" against "USER" is just unequal and
	// needs no length check.
	return text.compare(0, prefix.size(), prefix) == 0;
}

}

TEST(FtpReply, MultiLineRepliesEndAtTheFirstLineWithoutHyphen)
{
	ScriptedServer server([](Conn& c) {
		c.LogIn();
		// The hyphen after the code keeps a reply open: the first two lines carry it and "220
		// last" ends the reply. In the next block "  b" has none and so ends its reply already,
		// which makes "230 c" a reply of its own.
		c.Send("220-first\r\n220-second\r\n220 last\r\n");
		c.Send("230-a\r\n  b\r\n230 c\r\n");
		// Keeps the connection open, so that the client reads the replies before it can see a
		// close.
		c.Linger();
	});
	CFtp ftp;
	ASSERT_EQ(ftp.Connect(server.Host().c_str(), "anonymous", "pw", true), 0);
	EXPECT_TRUE(ftp.TestState(CFtp::FTP_LOGGED_IN | CFtp::FTP_PASSIVE));
	CFtp::CReply reply;
	ASSERT_EQ(ftp.GetReply(reply), 0);
	EXPECT_EQ(reply.mCode, 220);
	EXPECT_EQ(reply.mClass, 2);
	EXPECT_STREQ(reply.mText.String(), "220-first\n220-second\n220 last\n");
	ASSERT_EQ(ftp.GetReply(reply), 0);
	EXPECT_STREQ(reply.mText.String(), "230-a\n  b\n");
	ASSERT_EQ(ftp.GetReply(reply), 0);
	EXPECT_STREQ(reply.mText.String(), "230 c\n");
	EXPECT_EQ(reply.mCode, 230);
}

TEST(FtpReply, TelnetCommandsAreRefusedAndLeaveNoTrace)
{
	std::string answers;
	ScriptedServer server([&answers](Conn& c) {
		c.LogIn();
		// FF FD 01 is Telnet's DO for option 1 and FF FB 03 its WILL for option 3. The literal is
		// split after \x01 because the digits "00" would otherwise be read as part of the hex
		// escape.
		c.Send("2\xff\xfd\x01" "00 o\xff\xfb\x03k\xff\xff\xff\xf1z\r\n");
		// Two answers of three bytes each. Waiting for them here shows that the client answers
		// while it reads the reply and not at some later request.
		answers = c.ReadBytes(6);
		c.Send("250 x\xff\xecrest\r\n");
		c.Linger();
	});
	{
		CFtp ftp;
		ASSERT_EQ(ftp.Connect(server.Host().c_str(), "anonymous", "pw", true), 0);
		CFtp::CReply reply;
		ASSERT_EQ(ftp.GetReply(reply), 0);
		EXPECT_EQ(reply.mCode, 200);
		EXPECT_STREQ(reply.mText.String(), "200 ok\xff\xf1z\n");
		// Telnet's end of file ends a line as LF does.
		ASSERT_EQ(ftp.GetReply(reply), 0);
		EXPECT_STREQ(reply.mText.String(), "250 x\n");
		ASSERT_EQ(ftp.GetReply(reply), 0);
		// What follows the end-of-file command is a line of its own. It begins with no digits, so
		// its code is 0.
		EXPECT_STREQ(reply.mText.String(), "rest\n");
		EXPECT_EQ(reply.mCode, 0);
	}
	// Called for its waiting, not its result: the script fills answers on the server's side. The
	// client's block has ended by now, which lets Linger() return.
	server.Transcript();
	// The refusals are WONT (FC) for the DO and DONT (FE) for the WILL, each with its option
	// number.
	EXPECT_EQ(answers, std::string("\xff\xfc\x01\xff\xfe\x03", 6));
}

TEST(FtpReply, AfterA421EveryRequestFails)
{
	ScriptedServer server([](Conn& c) {
		c.LogIn();
		c.Answer("421 going down");
		c.Close();
	});
	CFtp ftp;
	ASSERT_EQ(ftp.Connect(server.Host().c_str(), "anonymous", "pw", true), 0);
	// The 421 answers this request, ends the log-in and closes the connection. Requests after it
	// fail without reaching a server.
	EXPECT_EQ(ftp.Cd("somewhere"), -1);
	EXPECT_FALSE(ftp.TestState(CFtp::FTP_LOGGED_IN));
	EXPECT_FALSE(ftp.Connected());
	EXPECT_EQ(ftp.SendRequest("NOOP", nullptr), -1);
	CFtp::CReply reply;
	EXPECT_EQ(ftp.GetReply(reply), -1);
	// With the connection gone, GetReply() fills in a 421 of its own. The text is the client's and
	// not the server's "going down".
	EXPECT_EQ(reply.mCode, 421);
	EXPECT_EQ(reply.mClass, 4);
	EXPECT_STREQ(reply.mText.String(), "Remote host has closed the connection.\n");
	BString listing;
	EXPECT_EQ(ftp.Ls(listing), -1);
}

TEST(FtpReply, ABrokenOrEndlessReplyFailsCleanly)
{
	struct Case {
		const char* name;
		std::string bytes;
		bool closeAfter;
		int result;
		int code;
	};
	// Each line is short, 4 + 14 + 2 = 20 bytes, but 4000 of them make 80000 bytes. This reaches
	// the bound on a whole reply, while the case of the endless line reaches it without a line
	// end.
	std::string endlessReply = "250-start\r\n";
	for (int i = 0; i < 4000; i++)
		endlessReply += "250-" + std::string(14, 'z') + "\r\n";
	// A close in the middle of a reply still counts as a reply read, with result 0 but code 0, so
	// a caller has to look at the code as well. Passing the bound gives -1 and the code 421.
	const Case cases[] = {
		{"closed mid-line", "25", true, 0, 0},
		{"closed before the code", "", true, 0, 0},
		{"endless line", std::string(CFtp::MAX_REPLY + 10, 'x'), false, -1, 421},
		{"endless reply", endlessReply, false, -1, 421},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		ScriptedServer server([&test](Conn& c) {
			c.LogIn();
			c.ReadLine();
			c.Send(test.bytes);
			if (test.closeAfter)
				c.Close();
			else
				c.Linger();
		});
		CFtp ftp;
		ASSERT_EQ(ftp.Connect(server.Host().c_str(), "anonymous", "pw", true), 0);
		ASSERT_EQ(ftp.SendRequest("NOOP", nullptr), 0);
		CFtp::CReply reply;
		EXPECT_EQ(ftp.GetReply(reply), test.result);
		EXPECT_EQ(reply.mCode, test.code);
		// The bound may be passed by a little, but the text must not grow with what the server
		// sends.
		EXPECT_LE(reply.mText.Length(), CFtp::MAX_REPLY + 64);
		// In all four cases the connection is given up, since nobody can tell where the next reply
		// would begin.
		EXPECT_FALSE(ftp.Connected());
		EXPECT_EQ(ftp.Cd("dir"), -1);
	}
}

TEST(FtpConnect, GreetingsAndLogInAnswers)
{
	struct Case {
		const char* greeting;
		const char* userReply;
		const char* passReply;
		int result;
		std::vector<std::string> sent;
	};
	// A null reply means that the script expects no further request. USER follows a 120 greeting
	// as it does a 220; 230 and 202 log in without a password, 331 asks for one, and 332 fails
	// wherever it comes.
	const Case cases[] = {
		{"120 ready soon", "230 in", nullptr, 0, {"USER anonymous"}},
		{"421 too many users", nullptr, nullptr, -1, {}},
		{"530 go away", nullptr, nullptr, -1, {}},
		{"220 hi", "230 no password needed", nullptr, 0, {"USER anonymous"}},
		{"220 hi", "202 superfluous", nullptr, 0, {"USER anonymous"}},
		{"220 hi", "332 need account", nullptr, -1, {"USER anonymous"}},
		{"220 hi", "331 password", "230 in", 0, {"USER anonymous", "PASS secret"}},
		{"220 hi", "331 password", "530 wrong", -1, {"USER anonymous", "PASS secret"}},
		{"220 hi", "331 password", "332 need account", -1, {"USER anonymous", "PASS secret"}},
	};
	for (const Case& test : cases) {
		// A null pointer must not be turned into a string, so a missing reply is shown as an empty
		// text.
		SCOPED_TRACE(std::string(test.greeting) + " / " + (test.userReply ? test.userReply : ""));
		ScriptedServer server([&test](Conn& c) {
			c.Send(std::string(test.greeting) + "\r\n");
			if (test.userReply != nullptr)
				c.Answer(test.userReply);
			if (test.passReply != nullptr)
				c.Answer(test.passReply);
			c.Linger();
		});
		{
			CFtp ftp;
			EXPECT_EQ(ftp.Connect(server.Host().c_str(), "anonymous", "secret", false),
				test.result);
			EXPECT_EQ(ftp.TestState(CFtp::FTP_LOGGED_IN), test.result == 0);
			EXPECT_FALSE(ftp.TestState(CFtp::FTP_PASSIVE));
		}
		// The exact list also proves that no password was sent where none was asked for, and
		// nothing at all after a refusing greeting.
		EXPECT_EQ(server.Transcript(), test.sent);
	}
}

TEST(FtpConnect, HostFormsWithAPort)
{
	// "localhost" may name ::1 before 127.0.0.1, where the server listens.
	for (const std::string form : {"127.0.0.1:", "localhost:", "[127.0.0.1]:"}) {
		SCOPED_TRACE(form);
		ScriptedServer server([](Conn& c) {
			c.LogIn();
			c.Linger();
		});
		// Host() ends in a colon and the port. Searching from the right finds that colon, and the
		// port is then put behind each form of the host.
		const std::string port = server.Host().substr(server.Host().rfind(':') + 1);
		CFtp ftp;
		EXPECT_EQ(ftp.Connect((form + port).c_str(), "anonymous", "pw", true), 0);
	}
}

TEST(FtpConnect, NoServerOrNoHostFails)
{
	CFtp ftp;
	EXPECT_EQ(ftp.Connect(ScriptedServer::HostWithoutServer().c_str(), "a", "b", true), -1);
	// The top-level name "invalid" is reserved so that it does not resolve. The same client is
	// used again after its first failure, which must not stand in the way.
	EXPECT_EQ(ftp.Connect("no-such-host.invalid", "a", "b", true), -1);
	EXPECT_FALSE(ftp.TestState(CFtp::FTP_LOGGED_IN));
}

TEST(FtpCommands, CdPwdAndRequestsThatMustNotBeSent)
{
	// The answers are bound to the order of the requests. If one of the requests refused below did
	// reach the server, it would take the answer meant for the next one.
	ScriptedServer server([](Conn& c) {
		c.LogIn();
		c.Answer("250 ok");
		c.Answer("257 \"/x \"\"y\"\" z\" is current");
		c.Answer("257 no quotes at all");
		c.Answer("550 no such folder");
		c.Answer("221 bye");
		c.Linger();
	});
	{
		CFtp ftp;
		ASSERT_EQ(ftp.Connect(server.Host().c_str(), "anonymous", "pw", true), 0);
		EXPECT_EQ(ftp.Cd("a b"), 0);
		BString path;
		EXPECT_EQ(ftp.Pwd(path), 0);
		// The path is what stands between the first and the last quote; doubled quotes inside are
		// kept as they came.
		EXPECT_STREQ(path.String(), "/x \"\"y\"\" z");
		EXPECT_EQ(ftp.Pwd(path), -1);
		// A reply without quotes is a failure even with code 257, and the path of the call before
		// is cleared.
		EXPECT_STREQ(path.String(), "");
		EXPECT_EQ(ftp.Cd(""), -1);
		// A name from a listing must not smuggle in a request of its own.
		EXPECT_EQ(ftp.Cd("a\r\nDELE x"), -1);
		EXPECT_EQ(ftp.Cd("b\nc"), -1);
		EXPECT_EQ(ftp.Cd("missing"), -1);
		EXPECT_EQ(ftp.Disconnect(), 0);
		// Disconnect() sends QUIT and reads its answer, but the connection itself stays open until
		// later.
		EXPECT_TRUE(ftp.Connected());
	}
	const std::vector<std::string> sent = {"USER anonymous", "CWD a b", "PWD", "PWD",
		"CWD missing", "QUIT"};
	EXPECT_EQ(server.Transcript(), sent);
}

TEST(FtpData, PassiveListingsComeFromTheControlPeer)
{
	struct Case {
		const char* name;
		std::vector<std::string> blocks;
		std::string listing;
	};
	const std::string line = "drwxr-xr-x 2 0 0 4096 Sep 11  2000 text\r\n";
	// In the last case the first block is 3 + 509 = 512 bytes. Its text ends at the NUL, so the
	// 509 bytes after it are lost, while the next block is appended as usual: "ab" and then "ef".
	const Case cases[] = {
		{"two blocks", {line, line}, line + line},
		{"empty folder", {}, ""},
		// A block of the client's full 512 bytes, whatever the timing.
		{"NUL in a block", {std::string("ab\0", 3) + std::string(509, 'c'), "ef\r\n"}, "abef\r\n"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		ScriptedServer server([&test](Conn& c) {
			c.LogIn();
			ServePassiveList(c, test.blocks);
			c.Linger();
		});
		CFtp ftp;
		// The reply names 192.0.2.7, where nothing answers: only the server's
		// own address gives the listing.
		ftp.SetTimeLimit(3000000);
		ASSERT_EQ(ftp.Connect(server.Host().c_str(), "anonymous", "pw", true), 0);
		// Starts with a text so that the empty folder shows whether the old content is replaced.
		BString listing("old");
		EXPECT_EQ(ftp.Ls(listing), 0);
		EXPECT_EQ(listing.Std(), test.listing);
		EXPECT_TRUE(ftp.TestState(CFtp::FTP_PASSIVE));
	}
}

TEST(FtpData, AListingPastItsBoundFailsAndTheSessionGoesOn)
{
	ScriptedServer server([](Conn& c) {
		c.LogIn();
		c.EnterPassive();
		c.Answer("150 here it comes");
		const int data = c.AcceptData();
		const std::string chunk(1024 * 1024, 'x');
		// Runs while the total is not yet above the bound, so the last chunk carries it past.
		for (int64 sent = 0; sent <= CFtp::MAX_LISTING; sent += chunk.size())
			Conn::SendTo(data, chunk);
		close(data);
		// The client has to read this reply although it gave up on the data. Otherwise Cd() below
		// would take the 426 for its own answer and fail.
		c.Send("426 transfer aborted\r\n");
		c.Answer("250 still here");
		c.Linger();
	});
	CFtp ftp;
	ASSERT_EQ(ftp.Connect(server.Host().c_str(), "anonymous", "pw", true), 0);
	BString listing;
	EXPECT_EQ(ftp.Ls(listing), -1);
	// Data comes in blocks of up to 512 bytes, so the text can pass the bound by one block.
	EXPECT_LE(listing.Length(), CFtp::MAX_LISTING + 512);
	EXPECT_EQ(ftp.Cd("next"), 0);
}

TEST(FtpData, PasvWithoutNumbersTurnsToActiveForGood)
{
	ScriptedServer server([](Conn& c) {
		c.LogIn();
		c.Answer("200 type set");
		c.Answer("227 passive mode, no numbers");
		ServeActive(c, "LIST", {"one\r\n"});
		c.Answer("200 type set");
		ServeActive(c, "LIST", {});
		c.Linger();
	});
	BString first;
	// Must be emptied by the second listing, which has no data.
	BString second("x");
	{
		CFtp ftp;
		ASSERT_EQ(ftp.Connect(server.Host().c_str(), "anonymous", "pw", true), 0);
		EXPECT_EQ(ftp.Ls(first), 0);
		EXPECT_FALSE(ftp.TestState(CFtp::FTP_PASSIVE));
		EXPECT_EQ(ftp.Ls(second), 0);
	}
	EXPECT_STREQ(first.String(), "one\r\n");
	EXPECT_STREQ(second.String(), "");
	const std::vector<std::string> sent = server.Transcript();
	// Only the beginnings are compared, as the port numbers differ from run to run. The second
	// listing goes from TYPE straight to PORT: the client no longer asks for PASV.
	const std::vector<std::string> expected = {"USER", "TYPE A", "PASV", "PORT 127,0,0,1,",
		"LIST", "TYPE A", "PORT 127,0,0,1,", "LIST"};
	ASSERT_EQ(sent.size(), expected.size());
	for (size_t i = 0; i < sent.size(); i++)
		EXPECT_TRUE(StartsWith(sent[i], expected[i])) << sent[i];
}

TEST(FtpData, PasvRefusedFailsWithoutTryingActive)
{
	ScriptedServer server([](Conn& c) {
		c.LogIn();
		c.Answer("200 type set");
		// Unlike a 227 without numbers, a 550 is a refusal. The listing fails, no PORT follows,
		// and the client stays in passive mode for its next try.
		c.Answer("550 no passive here");
		c.Linger();
	});
	{
		CFtp ftp;
		ASSERT_EQ(ftp.Connect(server.Host().c_str(), "anonymous", "pw", true), 0);
		BString listing;
		EXPECT_EQ(ftp.Ls(listing), -1);
		EXPECT_TRUE(ftp.TestState(CFtp::FTP_PASSIVE));
	}
	const std::vector<std::string> sent = {"USER anonymous", "TYPE A", "PASV"};
	EXPECT_EQ(server.Transcript(), sent);
}

TEST(FtpData, AServerWithoutPasvIsAskedForEpsvAndItsPortOnTheControlPeer)
{
	struct Case {
		const char* pasvReply;
		const char* epsvReply;  // %d: the data port
		bool listed;
		std::vector<std::string> sent;
	};
	// The codes 500 and 502 say that the server does not know PASV, and they lead to EPSV; 530 is
	// a refusal and does not. The second case uses "!" to show that the delimiter is whatever the
	// server puts there.
	const Case cases[] = {
		{"500 what is PASV", "229 Entering Extended Passive Mode (|||%d|)", true,
			{"USER anonymous", "TYPE A", "PASV", "EPSV", "LIST"}},
		{"502 not here", "229 ok (!!!%d!)", true,
			{"USER anonymous", "TYPE A", "PASV", "EPSV", "LIST"}},
		{"502 not here", "522 use another family", false,
			{"USER anonymous", "TYPE A", "PASV", "EPSV"}},
		{"530 no passive for you", "", false, {"USER anonymous", "TYPE A", "PASV"}},
	};
	const std::string line = "drwxr-xr-x 2 0 0 4096 Sep 11  2000 text\r\n";
	for (const Case& test : cases) {
		SCOPED_TRACE(test.pasvReply);
		ScriptedServer server([&test, &line](Conn& c) {
			c.LogIn();
			c.Answer("200 type set");
			c.Answer(test.pasvReply);
			if (test.listed) {
				char reply[128];
				// ListenData() opens the port before the reply that names it is sent, so the
				// client cannot connect too early.
				snprintf(reply, sizeof(reply), test.epsvReply, c.ListenData());
				c.Answer(reply);
				c.Answer("150 here it comes");
				c.Deliver(c.AcceptData(), {line});
			} else if (test.epsvReply[0] != '\0')
				c.Answer(test.epsvReply);
			c.Linger();
		});
		{
			CFtp ftp;
			ftp.SetTimeLimit(3000000);
			ASSERT_EQ(ftp.Connect(server.Host().c_str(), "anonymous", "pw", true), 0);
			BString listing;
			EXPECT_EQ(ftp.Ls(listing), test.listed ? 0 : -1);
			EXPECT_EQ(listing.Std(), test.listed ? line : "");
		}
		EXPECT_EQ(server.Transcript(), test.sent);
	}
}

TEST(FtpData, ActiveModeTakesDataOnlyFromTheControlPeer)
{
	ScriptedServer server([](Conn& c) {
		c.LogIn();
		c.Answer("200 type set");
		const std::string port = c.Answer("200 port ok");
		c.Answer("150 sending");
		const int intruder = Conn::ConnectBack(port.substr(5), "127.0.0.2");
		Conn::SendTo(intruder, "evil\r\n");
		// Gives the client time to meet the wrong connection while it is still the only one.
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		const int data = Conn::ConnectBack(port.substr(5));
		Conn::SendTo(data, "good\r\n");
		close(data);
		close(intruder);
		c.Send("226 done\r\n");
		c.Linger();
	});
	CFtp ftp;
	ASSERT_EQ(ftp.Connect(server.Host().c_str(), "anonymous", "pw", false), 0);
	BString listing;
	EXPECT_EQ(ftp.Ls(listing), 0);
	EXPECT_STREQ(listing.String(), "good\r\n");
}

TEST(FtpData, GetFileWritesAWholeNewFileOrLeavesTheOldOne)
{
	struct Case {
		CFtp::ftp_mode mode;
		const char* reply;
		bool result;
		std::string content;
	};
	// Holds the hard cases for text mode: CR CR LF, where the CR next to the LF goes and the other
	// stays, and a CR LF split between two blocks, which must still become one LF.
	const std::vector<std::string> blocks = {"a\r\nb\r\r\n", "c\r", "\nd"};
	const Case cases[] = {
		{CFtp::FTP_ASCII, "150 sending", true, "a\nb\r\nc\nd"},
		{CFtp::FTP_IMAGE, "150 sending", true, "a\r\nb\r\r\nc\r\nd"},
		{CFtp::FTP_IMAGE, "550 no such file", false, "an older, longer file"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.reply);
		TempFolder folder;
		// The old file is longer than the new content, so writing over it without cutting it would
		// leave a tail behind.
		const std::string local = folder.Write("file", "an older, longer file");
		ScriptedServer server([&test, &blocks](Conn& c) {
			c.LogIn();
			c.EnterPassive();
			c.Answer(test.reply);
			if (test.result)
				c.Deliver(c.AcceptData(), blocks, BLOCK_PAUSE);
			c.Linger();
		});
		{
			CFtp ftp;
			ASSERT_EQ(ftp.Connect(server.Host().c_str(), "anonymous", "pw", true), 0);
			EXPECT_EQ(ftp.GetFile("remote", local.c_str(), test.mode), test.result);
		}
		const std::vector<std::string> sent = server.Transcript();
		ASSERT_EQ(sent.size(), 4u);
		EXPECT_EQ(sent[1], test.mode == CFtp::FTP_ASCII ? "TYPE A" : "TYPE I");
		EXPECT_EQ(sent[3], "RETR remote");
		EXPECT_EQ(folder.Read(local), test.content);
		// One file means that no partly written helper file is left in the folder, after a success
		// or a failure.
		EXPECT_EQ(QDir(QString::fromStdString(folder.Path())).entryList(QDir::Files).size(), 1);
	}
}

TEST(FtpLimits, ASilentServerMeetsTheTimeLimit)
{
	ScriptedServer server([](Conn& c) { c.Linger(); });
	CFtp ftp;
	// The limit is in microseconds, so this is 0.3 seconds. The server accepts the connection but
	// sends no greeting.
	ftp.SetTimeLimit(300000);
	EXPECT_EQ(ftp.Connect(server.Host().c_str(), "anonymous", "pw", true), -1);
}

TEST(FtpLimits, AStopReachesACallBlockedOnTheNetwork)
{
	// Blocked in the greeting, and in a listing whose data never comes.
	for (const bool inListing : {false, true}) {
		SCOPED_TRACE(inListing ? "listing" : "greeting");
		ScriptedServer server([inListing](Conn& c) {
			if (inListing) {
				c.LogIn();
				c.EnterPassive();
				c.Answer("150 sending");
				// Accepted and held open without a byte, so that the client waits in reading the
				// data and not in connecting.
				const int data = c.AcceptData();
				c.Linger();
				close(data);
			} else {
				c.Linger();
			}
		});
		// Atomic, because the stopper thread writes it while the client's calls read it through
		// the function given to SetGo().
		std::atomic<bool> go{true};
		CFtp ftp;
		ftp.SetGo([&go] { return go.load(); });
		ftp.SetTimeLimit(30000000);
		const auto start = std::chrono::steady_clock::now();
		// In the listing case the log-in has to be done within these 200 ms, as Connect() is
		// expected to succeed there.
		std::thread stopper([&go] {
			std::this_thread::sleep_for(std::chrono::milliseconds(200));
			go = false;
		});
		int result = ftp.Connect(server.Host().c_str(), "anonymous", "pw", true);
		BString listing;
		if (inListing) {
			EXPECT_EQ(result, 0);
			result = ftp.Ls(listing);
		}
		// Joined before the final checks. No ASSERT may stand between the start of the thread and
		// this line: leaving the test early would destroy a thread that can still be joined, and
		// that ends the program.
		stopper.join();
		EXPECT_EQ(result, -1);
		EXPECT_FALSE(ftp.Connected());
		// The stop, not the time limit of 30 s, ended the call.
		EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
	}
}
