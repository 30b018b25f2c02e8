#pragma once
// A shown window for each test of the kit's views: it keeps the codes of the
// messages it receives, and closes when the test ends.
#include <gtest/gtest.h>

#include <vector>

#include "platform/app/BMessage.h"
#include "platform/interface/BWindow.h"
#include "tests/common/TestApp.h"

namespace {

class Recorder : public BWindow {
public:
	explicit Recorder(BRect frame) : BWindow(frame, "controls", B_TITLED_WINDOW, 0) {}
	void MessageReceived(BMessage* message) override { codes.push_back(message->what); }
	void MenusBeginning() override { menusBeginning++; }
	bool QuitRequested() override { return mayQuit; }

	std::vector<uint32> codes;
	int menusBeginning = 0;
	bool mayQuit = true;
};

class WindowFixture : public testing::Test {
protected:
	explicit WindowFixture(BRect frame = BRect(40, 40, 339, 239)) : mFrame(frame) {}
	void SetUp() override
	{
		test_app();
		window = new Recorder(mFrame);
		window->Show();
		run_until([&] { return window->NativeWidget()->isVisible(); });
	}
	void TearDown() override
	{
		window->Lock();
		window->Quit();
		window->Unlock();
		run_for(5);
	}
	Recorder* window = nullptr;

private:
	BRect mFrame;
};

}
