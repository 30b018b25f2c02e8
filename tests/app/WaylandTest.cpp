// The real program under a real Wayland compositor (weston, headless): the
// window's app id, and the frame the close sequence stores where the
// platform tells no position.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "common/BuildConfig.h"
#include "tests/common/ChildProcess.h"

namespace {

const char* const PROGRAM = TW_BINARY_DIR "/bin/typewarden";

class WaylandTest : public testing::Test {
protected:
	void SetUp() override
	{
		const std::string plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()
			+ "/platforms/libqwayland-generic.so";
		if (QStandardPaths::findExecutable("weston").isEmpty() || !std::filesystem::exists(plugin))
			GTEST_SKIP() << "weston or qt6-wayland is not installed: no Wayland compositor to "
				"try the program under";
		ASSERT_TRUE(mHome.isValid());
		mRun = mHome.filePath("run").toStdString();
		mkdir(mRun.c_str(), 0700);
		mSocket = "tw-wayland-" + std::to_string(getpid());
		mCompositor.SetEnv("XDG_RUNTIME_DIR", mRun.c_str());
		ASSERT_TRUE(mCompositor.Start("weston", {"--backend=headless-backend.so",
			"--socket=" + mSocket, "--idle-time=0"}, false));
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (!std::filesystem::exists(mRun + "/" + mSocket) && mCompositor.Running()
			&& std::chrono::steady_clock::now() < end)
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		ASSERT_TRUE(std::filesystem::exists(mRun + "/" + mSocket)) << "weston did not start";
	}

	void TearDown() override
	{
		mCompositor.Terminate();
		mCompositor.Wait(5000);
	}

	void SetEnvironment(ChildProcess& process) const
	{
		process.SetEnv("HOME", mHome.path().toLocal8Bit().constData());
		process.SetEnv("XDG_CONFIG_HOME", mHome.filePath("config").toLocal8Bit().constData());
		process.SetEnv("XDG_RUNTIME_DIR", mRun.c_str());
		process.SetEnv("WAYLAND_DISPLAY", mSocket.c_str());
		process.SetEnv("DISPLAY", nullptr);
		process.SetEnv("QT_QPA_PLATFORM", "wayland");
		// Qt's Wayland plugin leaves its connection's memory behind at exit, in
		// libwayland-client and in a plugin already unloaded, where no
		// suppression can name it; every other start of the program keeps the
		// leak check of our own code.
		process.SetEnv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
	}

	// The command line's answer, to its end.
	std::string Config(const std::vector<std::string>& arguments)
	{
		ChildProcess config;
		SetEnvironment(config);
		EXPECT_TRUE(config.Start(PROGRAM, arguments) && config.Wait(30000)
			&& config.ExitedWith(0));
		return config.Output();
	}

	QTemporaryDir mHome;
	std::string mRun;
	std::string mSocket;
	ChildProcess mCompositor;
};

}

TEST_F(WaylandTest, TheWindowKeepsItsSavedPositionAndGoesByTheProgramsOneName)
{
	Config({"config", "set", "WIN:Main: Frame", "200,150,800,550"});
	ChildProcess window;
	SetEnvironment(window);
	// The protocol's trace shows when the window is on the screen.
	window.SetEnv("WAYLAND_DEBUG", "client");
	window.MergeErrors();
	ASSERT_TRUE(window.Start(PROGRAM, {}));
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (window.Output().find("ack_configure") == std::string::npos && window.Running()
		&& std::chrono::steady_clock::now() < end)
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	const std::string trace = window.Output();
	ASSERT_NE(trace.find("ack_configure"), std::string::npos) << "the window was never shown";
	EXPECT_NE(trace.find(std::string("set_app_id(\"") + PROGRAM_APP_ID + "\")"),
		std::string::npos);

	// Closed by the session's end, it stores the position it was given, not
	// the 0,0 Wayland reports, with the size it had.
	window.Terminate();
	ASSERT_TRUE(window.Wait(20000));
	EXPECT_TRUE(window.ExitedWith(0));
	EXPECT_EQ(Config({"config", "get", "WIN:Main: Frame"}), "200,150,800,550\n");
}
