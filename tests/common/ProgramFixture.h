#pragma once
// The whole program for one test: the application object (made once), a
// fresh settings folder, and the main window with its three pages built in
// it, offscreen. The test body runs on the GUI thread; Wait() lets the event
// loop deliver the window's messages.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QElapsedTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/CApplication.h"
#include "app/CWin.h"
#include "common/Constants.h"
#include "platform/app/BClipboard.h"
#include "platform/app/BMessage.h"
#include "platform/support/TypeConstants.h"
#include "settings/CPrefs.h"
#include "tabs/CTabView.h"
#include "tests/common/TempFolder.h"

// One application object for the whole executable (Qt allows one), with its
// single-launch hand-over in a folder of its own, so that neither a running
// Typewarden nor another test executable meets it.
class ProgramEnvironment : public ::testing::Environment {
public:
	void SetUp() override
	{
		ASSERT_TRUE(mRuntime.isValid());
		setenv("XDG_RUNTIME_DIR", mRuntime.path().toLocal8Bit().constData(), 1);
		GApp = new CApplication();
	}

	void TearDown() override
	{
		delete GApp;
		GApp = nullptr;
	}

private:
	QTemporaryDir mRuntime;
};

inline ::testing::Environment* const GProgramEnvironment =
	::testing::AddGlobalTestEnvironment(new ProgramEnvironment);

class ProgramFixture : public ::testing::Test {
protected:
	void SetUp() override
	{
		mTemp = std::make_unique<TempFolder>();
		// The main store outlives the tests; each one starts from nothing.
		GPrefsMain->MakeEmpty();
	}

	void TearDown() override
	{
		CloseWindow();
		mTemp.reset();
	}

	// Builds the main window in the current settings folder.
	CWin* OpenWindow()
	{
		CloseWindow();
		mWin = new CWin();
		return mWin;
	}

	// The window's close sequence, then the window goes.
	void CloseWindow()
	{
		if (mWin == nullptr)
			return;
		mWin->Lock();
		mWin->SaveAndStop();
		mWin->Quit();
		mWin = nullptr;
		QCoreApplication::processEvents();
	}

	template <class Page>
	Page* PageAt(int32 index)
	{
		return dynamic_cast<Page*>(mWin->TabView()->ViewForTab(index));
	}

	// Runs the event loop until done() holds or the time is up.
	static bool Wait(const std::function<bool()>& done, int milliseconds = 20000)
	{
		QElapsedTimer timer;
		timer.start();
		while (!done()) {
			if (timer.elapsed() > milliseconds)
				return false;
			QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
			QThread::msleep(2);
		}
		return true;
	}

	static std::string ClipboardText()
	{
		std::string text;
		if (!be_clipboard->Lock())
			return text;
		const void* data = nullptr;
		ssize_t size = 0;
		if (be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK)
			text.assign(static_cast<const char*>(data), size);
		else
			text = "<no text/plain>";
		be_clipboard->Unlock();
		return text;
	}

	std::string SettingsFile(const char* name) const
	{
		return mTemp->Config() + "/" + PREFS_FOLDER + "/" + name;
	}

	// A file in the settings folder, as an earlier run or an update left it.
	void WriteSettingsFile(const char* name, const std::string& bytes) const
	{
		QDir().mkpath(QString::fromStdString(mTemp->Config() + "/" + PREFS_FOLDER));
		mTemp->Write("config/" + std::string(PREFS_FOLDER) + "/" + name, bytes);
	}

	std::unique_ptr<TempFolder> mTemp;
	CWin* mWin = nullptr;
};
