// The FTP client against servers that try to hold it: Telnet floods, replies
// that never end or trickle in, data that never pauses or trickles, and a
// passive reply naming another host. Each ends within one time limit, or
// within a second of a stop.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "ftp/CFtp.h"
#include "platform/storage/BEntry.h"
#include "tests/ftp/ScriptedServer.h"
#include "tests/common/TempFolder.h"

namespace {

typedef ScriptedServer::Connection Conn;
typedef std::chrono::steady_clock Clock;

// Short limits keep the tests short; what they bound does not change.
constexpr bigtime_t TIME_LIMIT = 1500000;
const auto TIME_LIMIT_SPAN = std::chrono::microseconds(TIME_LIMIT);
constexpr int32 MIN_RATE = 1024;
constexpr bigtime_t RATE_WINDOW = 500000;
// What a busy machine may add to a limit.
const auto SLACK = std::chrono::milliseconds(500);
// No script holds on longer than this, whatever the client does.
const auto SCRIPT_END = std::chrono::seconds(15);

double Seconds(Clock::duration span)
{
	return std::chrono::duration<double>(span).count();
}

// Sends the chunk again and again until the client goes or the script ends;
// the pause comes after each chunk. The bytes sent.
int64 SendWithoutEnd(Conn& c, int socket, const std::string& chunk,
	std::chrono::milliseconds pause = std::chrono::milliseconds(0))
{
	const auto end = Clock::now() + SCRIPT_END;
	int64 sent = 0;
	while (!c.Ending() && Clock::now() < end && Conn::SendTo(socket, chunk)) {
		sent += static_cast<int64>(chunk.size());
		std::this_thread::sleep_for(pause);
	}
	return sent;
}

// Answers TYPE and PASV, then the transfer request, and hands the data
// connection to the sender.
void ServeTransfer(Conn& c, const std::function<void(int)>& sender)
{
	c.EnterPassive();
	c.Answer("150 here it comes");
	const int data = c.AcceptData();
	sender(data);
	close(data);
}

// Client and server on one core: the server fills the socket whenever the
// client is not running, so a read never has to wait.
void ShareOneCore()
{
	cpu_set_t current;
	CPU_ZERO(&current);
	if (sched_getaffinity(0, sizeof(current), &current) != 0)
		return;
	for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
		if (CPU_ISSET(cpu, &current)) {
			cpu_set_t one;
			CPU_ZERO(&one);
			CPU_SET(cpu, &one);
			sched_setaffinity(0, sizeof(one), &one);
			return;
		}
	}
}

CFtp* NewClient(const ScriptedServer& server, std::atomic<bool>* go = nullptr)
{
	CFtp* ftp = new CFtp;
	ftp->SetTimeLimit(TIME_LIMIT);
	ftp->SetMinimumRate(MIN_RATE, RATE_WINDOW);
	if (go != nullptr)
		ftp->SetGo([go] { return go->load(); });
	EXPECT_EQ(ftp->Connect(server.Host().c_str(), "anonymous", "pw", true), 0);
	return ftp;
}

}  // namespace

TEST(FtpHostile, RepliesThatNeverEndFailWithinOneTimeLimit)
{
	struct Case {
		const char* name;
		std::function<void(Conn&)> hostility;
	};
	std::string offers;
	for (int i = 0; i < 3000; i++)
		offers += "\xff\xfb\x01";
	const Case cases[] = {
		// Telnet offers without end, and never a read of our refusals.
		{"Telnet flood", [&offers](Conn& c) { SendWithoutEnd(c, c.Socket(), offers); }},
		{"slow-loris", [](Conn& c) {
			c.Send("220 ");
			SendWithoutEnd(c, c.Socket(), "x", std::chrono::milliseconds(20));
		}},
		{"a line of 10 MB", [](Conn& c) {
			const std::string chunk(1024 * 1024, 'x');
			for (int i = 0; i < 10 && Conn::SendTo(c.Socket(), chunk); i++) {
			}
			c.Send("\r\n");
			c.Linger();
		}},
		{"endless multi-line reply", [](Conn& c) {
			SendWithoutEnd(c, c.Socket(), "250-and there is more\r\n");
		}},
		{"slow multi-line reply", [](Conn& c) {
			SendWithoutEnd(c, c.Socket(), "250-more\r\n", std::chrono::milliseconds(50));
		}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		ScriptedServer server([&test](Conn& c) {
			c.LogIn();
			c.ReadLine();
			test.hostility(c);
		});
		std::unique_ptr<CFtp> ftp(NewClient(server));
		ASSERT_EQ(ftp->SendRequest("NOOP", nullptr), 0);
		const auto start = Clock::now();
		CFtp::CReply reply;
		EXPECT_EQ(ftp->GetReply(reply), -1);
		const auto took = Clock::now() - start;
		EXPECT_EQ(reply.mCode, 421);
		EXPECT_FALSE(ftp->Connected());
		EXPECT_LE(reply.mText.Length(), CFtp::MAX_REPLY + 64);
		EXPECT_LE(took, TIME_LIMIT_SPAN + SLACK);
		printf("[ figure   ] %s: failed after %.3f s\n", test.name, Seconds(took));
	}
}

TEST(FtpHostile, TransfersThatNeverPauseStopWithinASecond)
{
	const std::string block(64 * 1024, 'x');
	for (const bool listing : {true, false}) {
		SCOPED_TRACE(listing ? "listing" : "file");
		std::atomic<int64> sent{0};
		ScriptedServer server([&block, &sent](Conn& c) {
			c.LogIn();
			ServeTransfer(c, [&c, &block, &sent](int data) {
				ShareOneCore();
				sent = SendWithoutEnd(c, data, block);
			});
			c.Linger();
		});
		ShareOneCore();
		TempFolder temp;
		std::atomic<bool> go{true};
		std::unique_ptr<CFtp> ftp(NewClient(server, &go));
		std::atomic<Clock::rep> stopped{0};
		std::thread stopper([&] {
			// Well before a listing could reach its bound.
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
			stopped = Clock::now().time_since_epoch().count();
			go = false;
		});
		BString text;
		const bool failed = listing ? ftp->Ls(text) != 0
			: !ftp->GetFile("endless", (temp / "endless").c_str(), CFtp::FTP_IMAGE);
		const auto returned = Clock::now();
		stopper.join();
		EXPECT_TRUE(failed);
		EXPECT_FALSE(ftp->Connected());
		server.Transcript();
		EXPECT_LT(sent, listing ? CFtp::MAX_LISTING : CFtp::MAX_FILE)
			<< "the stop, not the bound, ended it";
		EXPECT_FALSE(BEntry((temp / "endless").c_str()).Exists());
		const auto took = returned - Clock::time_point(Clock::duration(stopped.load()));
		EXPECT_LT(took, std::chrono::seconds(1));
		printf("[ figure   ] %s that never pauses: stopped %.3f s after the stop\n",
			listing ? "a listing" : "a file", Seconds(took));
	}
}

TEST(FtpHostile, TransfersThatTrickleFailOnTheirRate)
{
	for (const bool listing : {true, false}) {
		SCOPED_TRACE(listing ? "listing" : "file");
		// Far below the minimum rate, yet never silent for a whole time limit.
		ScriptedServer server([](Conn& c) {
			c.LogIn();
			ServeTransfer(c, [&c](int data) {
				SendWithoutEnd(c, data, "x", std::chrono::milliseconds(20));
			});
			c.Linger();
		});
		TempFolder temp;
		std::unique_ptr<CFtp> ftp(NewClient(server));
		const auto start = Clock::now();
		BString text;
		const bool failed = listing ? ftp->Ls(text) != 0
			: !ftp->GetFile("trickle", (temp / "trickle").c_str(), CFtp::FTP_IMAGE);
		const auto took = Clock::now() - start;
		EXPECT_TRUE(failed);
		EXPECT_FALSE(ftp->Connected());
		EXPECT_FALSE(BEntry((temp / "trickle").c_str()).Exists());
		EXPECT_LE(took, TIME_LIMIT_SPAN + SLACK);
		printf("[ figure   ] a %s that trickles: failed after %.3f s\n",
			listing ? "listing" : "file", Seconds(took));
	}
}

TEST(FtpHostile, PassiveRepliesNamingAnotherHostAreNotFollowed)
{
	// A listener on another loopback address, at the port the reply names.
	const int other = ScriptedServer::ListenOn("127.0.0.2");
	const int port = ScriptedServer::LocalPort(other);
	ASSERT_GT(port, 0) << "no second loopback address here";
	ScriptedServer server([port](Conn& c) {
		c.LogIn();
		c.Answer("200 type set");
		c.ReadLine();
		c.Send(Conn::PassiveReply("127,0,0,2", port));
		c.Answer("150 here it comes");
		c.Linger();
	});
	std::unique_ptr<CFtp> ftp(NewClient(server));
	BString listing;
	EXPECT_EQ(ftp->Ls(listing), -1);
	pollfd entry = {other, POLLIN, 0};
	EXPECT_EQ(poll(&entry, 1, 100), 0) << "the client connected to the other host";
	close(other);
}

TEST(FtpHostile, ARefusalThatCannotBeSentEndsTheConnection)
{
	// The server offers an option and resets the connection: the reply is
	// there to read, but the refusal cannot go out.
	ScriptedServer server([](Conn& c) {
		c.LogIn();
		c.Answer("200 \xff\xfb\x01ok");
		const linger reset = {1, 0};
		setsockopt(c.Socket(), SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
		c.Close();
	});
	std::unique_ptr<CFtp> ftp(NewClient(server));
	ASSERT_EQ(ftp->SendRequest("NOOP", nullptr), 0);
	server.Transcript();
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	CFtp::CReply reply;
	EXPECT_EQ(ftp->GetReply(reply), -1);
	EXPECT_EQ(reply.mCode, 421);
	EXPECT_FALSE(ftp->Connected());
}
