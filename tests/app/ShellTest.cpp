#include "tests/app/ShellTest.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "app/CApplication.h"
#include "app/CWin.h"
#include "checker/CTabIllegal.h"
#include "checker/CVolumeItem.h"
#include "settings/CPrefs.h"
#include "tests/common/CTabIllegalProbe.h"

namespace shelltest {

namespace {

std::string gHome;

// The application object lives as long as the test run: Qt allows one.
class ShellEnvironment : public testing::Environment {
public:
	void SetUp() override
	{
		// As root, the mounts of the tests stay in a namespace of this
		// process: nobody else sees them, and they vanish with it even when
		// a test crashes. Before Qt starts a thread.
		if (geteuid() == 0 && unshare(CLONE_NEWNS) == 0)
			mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
		char pattern[] = "/tmp/tw-app-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		gHome = pattern;
		const std::string runtime = gHome + "/run";
		mkdir(runtime.c_str(), 0700);
		setenv("HOME", gHome.c_str(), 1);
		setenv("XDG_CONFIG_HOME", (gHome + "/config").c_str(), 1);
		// The single-launch hand-over lives here: a Typewarden the user
		// runs is not disturbed, nor does it disturb the tests.
		setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
		GApp = new CApplication();
	}

	void TearDown() override
	{
		delete GApp;
		GApp = nullptr;
		std::error_code ignored;
		std::filesystem::remove_all(gHome, ignored);
	}
};

testing::Environment* const gEnvironment =
	testing::AddGlobalTestEnvironment(new ShellEnvironment);

}

const std::string& Home()
{
	return gHome;
}

std::string SettingsFolder()
{
	return gHome + "/config/Typewarden";
}

std::string SettingsFile()
{
	return SettingsFolder() + "/Settings";
}

void ForgetSettings()
{
	std::error_code ignored;
	std::filesystem::remove_all(SettingsFolder(), ignored);
	GPrefsMain->MakeEmpty();
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds)
{
	QElapsedTimer timer;
	timer.start();
	while (!condition()) {
		if (timer.elapsed() > milliseconds)
			return condition();
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		QThread::msleep(2);
	}
	return true;
}

void Pump(int milliseconds)
{
	QElapsedTimer timer;
	timer.start();
	while (timer.elapsed() < milliseconds)
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

CWin* LastWindow()
{
	for (int32 i = GApp->CountWindows() - 1; i >= 0; i--) {
		if (CWin* win = dynamic_cast<CWin*>(GApp->WindowAt(i)))
			return win;
	}
	return nullptr;
}

CVolumeItem* RootVolumeBox(CTabIllegal* checker)
{
	struct stat root;
	if (stat("/", &root) != 0)
		return nullptr;
	for (int32 i = 0; i < CTabIllegalProbe::VolumeList(checker)->CountItems(); i++) {
		CVolumeItem* box = static_cast<CVolumeItem*>(CTabIllegalProbe::VolumeList(checker)->ItemAt(i));
		if (box->Device() == int32(root.st_dev))
			return box;
	}
	return nullptr;
}

}
