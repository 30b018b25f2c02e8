// The update over HTTPS against a real server on 127.0.0.1 with a throw-away
// CA, the fallback to a real FTP server, and the ways a server can fail.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "registered/CRegistryUpdate.h"
#include "tests/common/COutputFolder.h"
#include "tests/common/RealServer.h"
#include "tests/common/RegistryDocument.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestCa.h"

namespace {

// Runs the update against local HTTPS servers, one whose certificate is trusted and one whose is
// not, with an FTP server standing by as the fallback. The certificate authority is installed
// during static initialisation and the Qt application object is made when googletest sets up its
// environments, both before the first fixture. The suite shares its servers, while the output
// folder is set up for each test. The tests compare the stored list, its source and the report,
// since a result of 0 can mean a written list, an unchanged one or a stop.
TestCa* const gCa = TestCa::Install();

// The download runs an event loop: the program's application object, here
// a bare one, as on the command line.
class CoreApplication : public testing::Environment {
public:
	void SetUp() override
	{
		mApp = std::make_unique<QCoreApplication>(mArgc, mArgv);
	}
	void TearDown() override { mApp.reset(); }

private:
	// QCoreApplication keeps a reference to argc and the argv pointers, so these have to outlive
	// it; declared before mApp, they are also destroyed after it.
	int mArgc = 1;
	char mName[16] = "test_https";
	char* mArgv[2] = {mName, nullptr};
	std::unique_ptr<QCoreApplication> mApp;
};

testing::Environment* const gApp = testing::AddGlobalTestEnvironment(new CoreApplication);

// A tiny FTP archive: text/plain.
std::string MakeArchive(const TempFolder& folder)
{
	const std::string root = folder / "ftp";
	const std::string text = root + "/in-notes/iana/assignments/media-types/text";
	QDir().mkpath(QString::fromStdString(text));
	folder.Write("ftp/in-notes/iana/assignments/media-types/text/plain", "registration\n");
	return root;
}

class HttpsUpdateTest : public testing::Test {
protected:
	// Both HTTPS servers get the same file, so a different outcome comes from the certificate.
	// Teardown goes in reverse and removes the folder after the servers that read from it.
	static void SetUpTestSuite()
	{
		sFolder = new TempFolder();
		sDocument = new RegistryDocument(MakeRegistryDocument());
		const std::string path = sFolder->Write("registry.xml", sDocument->mXml);
		sTrusted = new HttpsServer("trusted", path);
		sStranger = new HttpsServer("stranger", path);
		sFtp = new RealServer(MakeArchive(*sFolder));
	}

	static void TearDownTestSuite()
	{
		delete sFtp;
		delete sStranger;
		delete sTrusted;
		delete sDocument;
		delete sFolder;
	}

	void SetUp() override
	{
		// Where the test CA is not trusted the test is skipped, but a missing HTTPS server is a
		// failure; in both cases the test body does not run.
		if (!TestCa::Trusted())
			GTEST_SKIP() << "needs root for a private mount namespace that trusts the test CA";
		ASSERT_GT(sTrusted->Port(), 0) << "no HTTPS server on /usr/bin/python3";
		mOut.MakeIn(*sFolder);
	}

	// An update into the test's folder; the FTP side is the real server.
	std::unique_ptr<CRegistryUpdate> Update(const std::string& url,
		CRegistryUpdate::TSource source, CRegistryUpdate::TGo go = nullptr)
	{
		// The FTP server is passed whatever the source, so an automatic run has somewhere to fall
		// back to. The counters are passed by address, so the update must not outlive the fixture.
		auto update = std::make_unique<CRegistryUpdate>(sFtp->Host().c_str(), "anonymous", "pw",
			std::move(go), &mTop, &mSub);
		update->SetUrl(url.c_str());
		update->SetSource(source);
		update->SetOutputFolder(mOut.Path().c_str());
		update->SetTimeLimit(5000000);
		return update;
	}

	static TempFolder* sFolder;
	static RegistryDocument* sDocument;
	static HttpsServer* sTrusted;
	static HttpsServer* sStranger;
	static RealServer* sFtp;
	COutputFolder mOut;
	std::atomic<int32> mTop{-1};
	std::atomic<int32> mSub{-1};
};

TempFolder* HttpsUpdateTest::sFolder = nullptr;
RegistryDocument* HttpsUpdateTest::sDocument = nullptr;
HttpsServer* HttpsUpdateTest::sTrusted = nullptr;
HttpsServer* HttpsUpdateTest::sStranger = nullptr;
RealServer* HttpsUpdateTest::sFtp = nullptr;

}

TEST_F(HttpsUpdateTest, TheRegistryBecomesTheListThenIsFoundUpToDate)
{
	// Plain, gzip-packed, and behind a redirect that stays on https.
	for (const char* path : {"/registry.xml", "/gzip-only.xml", "/to-https"}) {
		SCOPED_TRACE(path);
		mOut.PutOldList();
		auto update = Update(sTrusted->Url(path), CRegistryUpdate::SOURCE_HTTPS);
		EXPECT_EQ(update->Run(), 0) << update->HttpsFailure().String();
		EXPECT_TRUE(update->Written());
		EXPECT_EQ(mOut.Stored(), sDocument->mList);
		EXPECT_EQ(mTop.load(), sDocument->mTypes);
		EXPECT_EQ(mSub.load(), sDocument->mSubtypes);
		EXPECT_EQ(update->Delivered(), CRegistryUpdate::SOURCE_HTTPS);
		EXPECT_STREQ(update->Report().String(), "from 127.0.0.1 over HTTPS");
	}
	EXPECT_EQ(mOut.Stored("mimetypes.http"), "ETag: \"registry-1\"\n"
		"Last-Modified: Tue, 01 Dec 2026 10:00:00 GMT\n");

	// The validators go back; a 304 leaves the file alone.
	const std::string before = mOut.Stored();
	// With the automatic source a 304 counts as success: the result is 0 and the run does not go
	// on to FTP, which would have written a list. UpToDate() and Written() tell this from a fresh
	// download.
	auto again = Update(sTrusted->Url("/registry.xml"), CRegistryUpdate::SOURCE_AUTO);
	EXPECT_EQ(again->Run(), 0);
	EXPECT_TRUE(again->UpToDate());
	EXPECT_FALSE(again->Written());
	EXPECT_EQ(mOut.Stored(), before);
	EXPECT_STREQ(again->Report().String(), "up to date at 127.0.0.1");

	// A list from FTP takes the validators with it: the next HTTPS run fetches.
	auto ftp = Update(sTrusted->Url("/registry.xml"), CRegistryUpdate::SOURCE_FTP);
	// The FTP list has other contents than the registry document. If the saved validators stayed,
	// the next HTTPS run could get a 304 and leave the FTP list in place as if it were current.
	EXPECT_EQ(ftp->Run(), 0);
	EXPECT_TRUE(ftp->Written());
	EXPECT_FALSE(QFile::exists(QString::fromStdString(mOut.Path() + "/mimetypes.http")));
	auto fresh = Update(sTrusted->Url("/registry.xml"), CRegistryUpdate::SOURCE_HTTPS);
	EXPECT_EQ(fresh->Run(), 0);
	EXPECT_TRUE(fresh->Written());
	EXPECT_EQ(mOut.Stored(), sDocument->mList);
}

TEST_F(HttpsUpdateTest, TheSystemsProxySettingsAreTaken)
{
	const std::string log = *sFolder / "proxy.log";
	RealServer proxy(TW_SOURCE_DIR "/tests/https/connect_proxy.py", {log});
	// Checked before the environment is changed, because a failed assertion returns at once and
	// would skip the unsetenv calls below.
	ASSERT_GT(proxy.Port(), 0);
	setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
	const std::string tunnel = "CONNECT 127.0.0.1:" + std::to_string(sTrusted->Port()) + "\n";
	struct Case {
		const char* noProxy;
		std::string log;
	};
	// Through the proxy; then straight past it, so its log stays as it was.
	const Case cases[] = {{"", tunnel}, {"127.0.0.1", tunnel}};
	// The order of the cases matters: the second expects the log to hold just the one CONNECT line
	// that the first put there.
	for (const Case& test : cases) {
		SCOPED_TRACE(test.noProxy);
		setenv("no_proxy", test.noProxy, 1);
		mOut.PutOldList();
		auto update = Update(sTrusted->Url("/gzip-only.xml"), CRegistryUpdate::SOURCE_HTTPS);
		EXPECT_EQ(update->Run(), 0) << update->HttpsFailure().String();
		EXPECT_EQ(mOut.Stored(), sDocument->mList);
		EXPECT_EQ(sFolder->Read(log), test.log);
	}
	// The environment belongs to the whole process and this proxy ends with the test, so later
	// downloads would be sent to a dead port.
	unsetenv("https_proxy");
	unsetenv("no_proxy");
}

TEST_F(HttpsUpdateTest, AFailedDownloadKeepsTheOldListAndSaysWhy)
{
	const MuteServer mute;
	struct Case {
		const char* what;
		std::string url;
		const char* failure;
		// The one limit the case meets, made small enough to meet; the
		// others stay as they are, so no other can end it first.
		int64 CHttpsFetch::TLimits::*limit = nullptr;
		int64 value = 0;
	};
	using TLimits = CHttpsFetch::TLimits;
	const Case cases[] = {
		{"untrusted certificate", sStranger->Url("/registry.xml"),
			"the server's certificate is not trusted"},
		{"HTTP error", sTrusted->Url("/missing"), "HTTP 404"},
		{"redirect to http", sTrusted->Url("/to-http"),
			"the server redirected to an address that is not https"},
		{"body cut in the middle", sTrusted->Url("/cut.xml"),
			"the server closed the connection before the end"},
		// Refused by its length, or by counting the body as it comes.
		{"100 MB body", sTrusted->Url("/huge.xml"), "the list is larger than 4 MiB",
			&TLimits::mMaxBytes, 4 * 1024 * 1024},
		{"100 MB body without a length", sTrusted->Url("/huge-unsized.xml"),
			"the list is larger than 4 MiB", &TLimits::mMaxBytes, 4 * 1024 * 1024},
		{"server that never answers", mute.Url(),
			"no secure connection to the server within 1 s", &TLimits::mConnect, 1000000},
		{"server that takes the request and says nothing", sTrusted->Url("/silent"),
			"the server did not answer within 1 s", &TLimits::mAnswer, 1000000},
		{"server that stops sending", sTrusted->Url("/stall.xml"),
			"the server sent nothing for 1 s", &TLimits::mIdle, 1000000},
		{"slow server", sTrusted->Url("/slow.xml"), "the download took longer than 1.5 s",
			&TLimits::mTotal, 1500000},
		{"a gzip bomb", sTrusted->Url("/bomb.xml"), "unpacked"},
		{"304 to a plain request", sTrusted->Url("/always-304"),
			"the server answered 304 Not Modified to a plain request"},
		{"not the registry", sTrusted->Url("/foreign.xml"), "not the IANA registry format"},
		{"a document type", sTrusted->Url("/dtd.xml"), "declares a document type"},
		{"plain http", "http://127.0.0.1:1/registry.xml", "the address is not an https address"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		auto update = Update(test.url, CRegistryUpdate::SOURCE_HTTPS);
		if (test.limit != nullptr) {
			TLimits limits;
			limits.*test.limit = test.value;
			update->SetHttpsLimits(limits);
		}
		EXPECT_EQ(update->Run(), -1);
		EXPECT_FALSE(update->Written());
		EXPECT_EQ(mOut.Stored(), OLD_LIST);
		EXPECT_NE(update->HttpsFailure().Std().find(test.failure), std::string::npos)
			<< update->HttpsFailure().String();
		EXPECT_EQ(update->Report().Std(), "HTTPS update failed: " + update->HttpsFailure().Std());
	}
}

// Auto takes the unauthenticated archive only where no HTTPS connection
// could be made or a verified server failed; never after a refused
// certificate or a redirect to http (a man in the middle), and never once an
// update over HTTPS has worked.
TEST_F(HttpsUpdateTest, AutoFallsBackToFtpOnlyWhereHttpsCouldNotBeHadAndNamesBothCauses)
{
	std::string closedUrl;
	{
		const MuteServer closed;
		closedUrl = "https://" + closed.Host() + "/registry.xml";
	}
	const struct {
		const char* what;
		std::string url;
		bool fallsBack;
		const char* cause;
	} cases[] = {
		{"untrusted certificate", sStranger->Url("/registry.xml"), false,
			"the server's certificate is not trusted; FTP not tried: no secure connection could be "
			"made"},
		{"redirect to http", sTrusted->Url("/to-http"), false,
			"the server redirected to an address that is not https; FTP not tried: no secure "
			"connection could be made"},
		{"HTTP error of a verified server", sTrusted->Url("/missing"), true, "HTTP 404"},
		{"not the registry", sTrusted->Url("/foreign.xml"), true, "not the IANA registry format"},
		{"connection refused", closedUrl, true, ""},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.what);
		mOut.PutOldList();
		auto update = Update(test.url, CRegistryUpdate::SOURCE_AUTO);
		EXPECT_EQ(update->Run(), test.fallsBack ? 0 : -1);
		EXPECT_EQ(update->Delivered(), test.fallsBack ? CRegistryUpdate::SOURCE_FTP
			: CRegistryUpdate::SOURCE_NONE);
		if (test.fallsBack)
			EXPECT_NE(mOut.Stored().find("\nplain|"), std::string::npos);
		else
			EXPECT_EQ(mOut.Stored(), OLD_LIST);
		EXPECT_NE(update->Report().Std().find(test.cause), std::string::npos)
			<< update->Report().String();
	}

	// Once HTTPS has worked, auto keeps to it; ftp chosen still works.
	ASSERT_EQ(Update(sTrusted->Url("/registry.xml"), CRegistryUpdate::SOURCE_AUTO)->Run(), 0);
	auto kept = Update(sTrusted->Url("/missing"), CRegistryUpdate::SOURCE_AUTO);
	EXPECT_EQ(kept->Run(), -1);
	EXPECT_NE(kept->Report().Std().find("FTP not tried: an update over HTTPS has worked before"),
		std::string::npos) << kept->Report().String();
	auto chosen = Update(sTrusted->Url("/missing"), CRegistryUpdate::SOURCE_FTP);
	EXPECT_EQ(chosen->Run(), 0);
	EXPECT_EQ(chosen->Delivered(), CRegistryUpdate::SOURCE_FTP);
	ASSERT_EQ(Update(sTrusted->Url("/missing"), CRegistryUpdate::SOURCE_AUTO)->Run(), -1)
		<< "the list from FTP leaves the memory of HTTPS";
	unlink((mOut.Path() + "/mimetypes.source").c_str());

	// Neither source: the FTP failure as ever, with the HTTPS cause.
	mOut.PutOldList();
	std::string nobody;
	{
		const MuteServer closed;
		nobody = closed.Host();
	}
	CRegistryUpdate none(nobody.c_str(), "anonymous", "pw", nullptr, &mTop, &mSub);
	none.SetUrl(sTrusted->Url("/missing").c_str());
	none.SetOutputFolder(mOut.Path().c_str());
	EXPECT_EQ(none.Run(), -1);
	EXPECT_EQ(mOut.Stored(), OLD_LIST);
	EXPECT_STREQ(none.Report().String(), "Can't connect to Server! (HTTPS: HTTP 404 Not Found)");
	EXPECT_STREQ(none.FtpFailure().String(), "the server could not be reached or refused the log-in");
}

TEST_F(HttpsUpdateTest, AStopEndsEveryPhaseAtOnce)
{
	const MuteServer mute;
	const MuteNameServer names(sFolder->Path());
	struct Case {
		const char* phase;
		std::string url;
	};
	const Case cases[] = {
		{"resolving", names.Active() ? "https://registry.typewarden-test.invalid/" : ""},
		{"connecting", mute.Url()},
		{"waiting for the answer", sTrusted->Url("/silent")},
		{"reading", sTrusted->Url("/slow.xml")},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.phase);
		if (test.url.empty()) {
			printf("[ SKIPPED  ] %s: port 53 of 127.0.0.1 is taken\n", test.phase);
			continue;
		}
		std::atomic<bool> go{true};
		// Auto: a stopped HTTPS run must not go on to FTP either.
		auto update = Update(test.url, CRegistryUpdate::SOURCE_AUTO, [&go] { return go.load(); });
		// The delay lets the run get into the phase first; the address then has to hold it there
		// until go turns false.
		std::thread stopper([&go] {
			std::this_thread::sleep_for(std::chrono::milliseconds(400));
			go = false;
		});
		const auto start = std::chrono::steady_clock::now();
		EXPECT_EQ(update->Run(), 0);
		// Joined before go leaves its scope, since the thread refers to it, and destroying a
		// thread that is still joinable would end the program.
		stopper.join();
		// The stop, not a time limit of 30 s, ended it.
		EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
		EXPECT_FALSE(update->Written());
		// A stop returns 0 just as a success does; SOURCE_NONE shows that nothing was delivered.
		EXPECT_EQ(update->Delivered(), CRegistryUpdate::SOURCE_NONE);
		EXPECT_STREQ(update->Report().String(), "");
		EXPECT_EQ(mOut.Stored(), OLD_LIST);
	}
}
