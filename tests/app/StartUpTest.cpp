// Start-up and the two ways of quitting, on the real event loop: the first
// start's defaults, what each way of quitting stores, and what the next start
// makes of it.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "app/CApplication.h"
#include "app/CWin.h"
#include "checker/CTabIllegal.h"
#include "checker/CVolumeItem.h"
#include "common/Constants.h"
#include "common/MessageCodes.h"
#include "platform/app/BMessage.h"
#include "platform/interface/BCheckBox.h"
#include "platform/interface/BMenu.h"
#include "platform/interface/BMenuBar.h"
#include "platform/interface/BMenuItem.h"
#include "settings/CPrefs.h"
#include "tabs/CTabView.h"
#include "tests/app/ShellTest.h"
#include "tests/common/CTabIllegalProbe.h"

using namespace shelltest;

namespace {

enum class QuitBy { CloseBox, QuitMenu };

// The program's window once it is up. The platform calls ReadyToRun at the
// first run only; a later run of this process starts the program again the
// same way.
CWin* WindowOfTheRun()
{
	if (LastWindow() == nullptr && !GApp->IsLaunching())
		GApp->ReadyToRun();
	return LastWindow();
}

// Runs the program while driver ticks. Gives false when it had not ended
// after 20 s: it is quit then, rather than hang the suite.
bool RunDriven(QTimer& driver)
{
	QTimer watchdog;
	watchdog.setSingleShot(true);
	bool timedOut = false;
	QObject::connect(&watchdog, &QTimer::timeout, [&]() {
		timedOut = true;
		GApp->Quit();
	});
	driver.start();
	watchdog.start(20000);
	GApp->Run();
	return !timedOut;
}

// Runs the application once: while its window is up, `during` runs with the
// window locked; then the program is quit the chosen way. Gives false when
// the window never came or the loop did not end.
bool RunOnce(const std::function<void(CWin*)>& during, QuitBy quitBy)
{
	bool sawWindow = false;
	QTimer driver;
	driver.setInterval(10);
	QObject::connect(&driver, &QTimer::timeout, [&]() {
		CWin* win = WindowOfTheRun();
		if (win == nullptr || sawWindow)
			return;
		sawWindow = true;
		driver.stop();
		win->Lock();
		during(win);
		if (quitBy == QuitBy::CloseBox) {
			// The close box: the desktop asks the window to close.
			win->NativeWidget()->close();
		} else {
			BMenu* file = win->MenuBar()->SubmenuAt(0);
			file->FindItem("Quit")->Invoke();
		}
		win->Unlock();
	});
	const bool ended = RunDriven(driver);
	return sawWindow && ended;
}

struct Stored {
	bool read;
	BRect frame;
	int32 tab;
	bool hasOptions;
};

Stored ReadSettings()
{
	CPrefs stored(PREFS_MAIN, PREFS_FOLDER);
	Stored result;
	result.read = stored.Get() == B_OK;
	result.frame = stored.Get("WIN:Main: Frame", BRect(-1, -1, -1, -1));
	result.tab = stored.Get("WIN:Main: Selected Tab", int32(-1));
	result.hasOptions = stored.HasBool("TAB:Illegal: Auto-Conversion")
		&& stored.HasBool("TAB:Illegal: Check Case Sensitive");
	return result;
}

}

TEST(StartUp, FirstStartShowsDefaultsAndEachWayOfQuittingStoresEverything)
{
	ForgetSettings();
	const BRect moved(60, 70, 679, 549);

	ASSERT_TRUE(RunOnce([&](CWin* win) {
		// The settings folder is made at start, the file only at the end.
		EXPECT_TRUE(std::filesystem::is_directory(SettingsFolder()));
		EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
		EXPECT_EQ(win->Frame(), CWin::DEFAULT_FRAME);
		EXPECT_EQ(win->TabView()->Selection(), 0);
		EXPECT_STREQ(win->Title(), "Typewarden");
		EXPECT_FALSE(win->IsHidden());
		win->TabView()->Select(2);
		win->ResizeTo(moved.Width(), moved.Height());
		win->MoveTo(moved.left, moved.top);
	}, QuitBy::CloseBox));
	EXPECT_EQ(GApp->CountWindows(), 0);
	Stored first = ReadSettings();
	ASSERT_TRUE(first.read);
	EXPECT_EQ(first.frame, moved);
	EXPECT_EQ(first.tab, 2);
	EXPECT_TRUE(first.hasOptions);
	EXPECT_TRUE(std::filesystem::exists(SettingsFolder() + "/Conversion Rules"));

	// "Quit" from the menu goes to the application, and loses nothing either.
	std::filesystem::remove(SettingsFolder() + "/Conversion Rules");
	ASSERT_TRUE(RunOnce([&](CWin* win) {
		EXPECT_EQ(win->Frame(), moved);
		EXPECT_EQ(win->TabView()->Selection(), 2);
		win->TabView()->Select(1);
		win->MoveTo(40, 50);
	}, QuitBy::QuitMenu));
	EXPECT_EQ(GApp->CountWindows(), 0);
	Stored second = ReadSettings();
	ASSERT_TRUE(second.read);
	EXPECT_EQ(second.frame, BRect(40, 50, 40 + moved.Width(), 50 + moved.Height()));
	EXPECT_EQ(second.tab, 1);
	EXPECT_TRUE(second.hasOptions);
	EXPECT_TRUE(std::filesystem::exists(SettingsFolder() + "/Conversion Rules"));
}

TEST(StartUp, StoredValuesOutsideTheWindowsReachAreTamed)
{
	// A tab index without a tab gives the first tab; a frame below the size
	// limits is grown to them.
	ForgetSettings();
	{
		CPrefs stored(PREFS_MAIN, PREFS_FOLDER);
		stored.Put("WIN:Main: Frame", BRect(100, 100, 110, 110));
		stored.Put("WIN:Main: Selected Tab", int32(7));
		ASSERT_EQ(stored.Put(), B_OK);
	}
	ASSERT_TRUE(RunOnce([&](CWin* win) {
		float minWidth, maxWidth, minHeight, maxHeight;
		win->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
		EXPECT_EQ(win->TabView()->Selection(), 0);
		EXPECT_EQ(win->Frame().LeftTop(), BPoint(100, 100));
		EXPECT_EQ(win->Frame().Width(), minWidth);
		EXPECT_EQ(win->Frame().Height(), minHeight);
	}, QuitBy::CloseBox));
}

TEST(StartUp, ResourceStringCopiesAResourceWithATrailingNul)
{
	size_t length = 0;
	char* rules = GApp->ResourceString(RES_PRESET_RULES, 0, &length);
	ASSERT_NE(rules, nullptr);
	EXPECT_EQ(length, 612u);
	EXPECT_STREQ(rules, "image/pnm");
	EXPECT_EQ(rules[length], '\0');
	delete[] rules;

	length = 77;
	EXPECT_EQ(GApp->ResourceString(RES_PRESET_RULES, 1, &length), nullptr);
	EXPECT_EQ(GApp->ResourceString('NONE', 0, &length), nullptr);
	EXPECT_EQ(length, 77u);
}

TEST(StartUp, QuittingDuringAScanStopsTheScanBeforeSaving)
{
	// Both ways: the close box and "Quit". The window's views go with it, so
	// a worker left running would touch freed views.
	for (QuitBy quitBy : {QuitBy::CloseBox, QuitBy::QuitMenu}) {
		ForgetSettings();
		bool scanning = false;
		ASSERT_TRUE(RunOnce([&](CWin* win) {
			CTabIllegal* checker = dynamic_cast<CTabIllegal*>(win->TabView()->TabAt(0)->View());
			ASSERT_NE(checker, nullptr);
			CVolumeItem* root = RootVolumeBox(checker);
			if (root == nullptr)
				return;
			root->SetValue(1);
			// An option that only reads: the scan walks a real volume.
			CTabIllegalProbe::Option(checker, CTabIllegal::OPT_CASE)->SetValue(1);
			BMessage check(MSG_CHECK);
			win->MessageReceived(&check);
			scanning = checker->ThreadRuns();
		}, quitBy));
		if (!scanning)
			GTEST_SKIP() << "the volume of / keeps no types here: no volume to scan";
		EXPECT_EQ(GApp->CountWindows(), 0);
		CPrefs stored(PREFS_MAIN, PREFS_FOLDER);
		ASSERT_EQ(stored.Get(), B_OK);
		EXPECT_TRUE(stored.Get("TAB:Illegal: Check Case Sensitive", false));
	}
}

namespace {

QMessageBox* ShownAlert()
{
	for (QWidget* widget : QApplication::topLevelWidgets()) {
		if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
			return box;
	}
	return nullptr;
}

}

TEST(StartUp, ClosingTheAboutBoxLeavesTheProgramRunning)
{
	// Every way of closing the box; quitting stays the window's business.
	struct Way {
		const char* name;
		std::function<void(QMessageBox*)> close;
	};
	const Way ways[] = {
		{"its button", [](QMessageBox* box) { box->buttons()[0]->click(); }},
		{"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }},
		{"Return", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }},
		{"the title bar's close", [](QMessageBox* box) { box->close(); }},
	};
	ForgetSettings();
	size_t next = 0;
	bool aboutAsked = false;
	std::vector<std::string> survived;
	QTimer driver;
	driver.setInterval(20);
	QObject::connect(&driver, &QTimer::timeout, [&]() {
		CWin* win = WindowOfTheRun();
		if (win == nullptr)
			return;
		if (next == std::size(ways) && !aboutAsked) {
			driver.stop();
			win->NativeWidget()->close();
			return;
		}
		QMessageBox* box = ShownAlert();
		if (!aboutAsked) {
			GApp->PostMessage(B_ABOUT_REQUESTED);
			aboutAsked = true;
		} else if (box != nullptr) {
			ways[next].close(box);
			// Still here a while later: the loop did not end with the box.
			QTimer::singleShot(200, [&, name = ways[next].name]() {
				if (LastWindow() != nullptr && ShownAlert() == nullptr)
					survived.push_back(name);
				aboutAsked = false;
			});
			next++;
		}
	});
	// A run that hangs shows in the checks below.
	RunDriven(driver);

	EXPECT_EQ(survived, std::vector<std::string>({"its button", "Escape", "Return",
		"the title bar's close"}));
	// The close box ended it, through the close sequence.
	EXPECT_EQ(GApp->CountWindows(), 0);
	EXPECT_TRUE(ReadSettings().read);
}
