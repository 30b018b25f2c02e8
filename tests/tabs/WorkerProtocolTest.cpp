// The worker protocol of the tab pages: start, stop, a work that ends by
// itself, the two crossing, and a stop while the work keeps handing things to
// the window. No widgets: a plain looper stands in for the main window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <functional>

#include "common/CWorker.h"
#include "platform/app/BLooper.h"
#include "platform/app/BMessage.h"
#include "platform/app/GuiQueue.h"
#include "platform/kernel/OS.h"
#include "tabs/CTabBase.h"
#include "tests/common/BareQtApplication.h"

namespace {

constexpr uint32 TOGGLE = 'tggl';

class TestPage;

// The window's part: every TOGGLE goes to the page's StartStop.
class TestWindow : public BLooper {
public:
	TestWindow() : BLooper("window") {}
	void MessageReceived(BMessage* message) override;

	TestPage* page = nullptr;
	std::atomic<int32> toggles{0};
};

class TestPage : public CTabBase {
public:
	explicit TestPage(TestWindow* window) : CTabBase(BRect(0, 0, 99, 99), window, "TabTest") {}

	// What the pages do with their command code.
	void StartStop(bool stopOnly)
	{
		if (!ThreadAquire())
			return;
		if (ThreadRuns()) {
			lastExit = ThreadStop();
			stops++;
		} else if (!stopOnly) {
			starts++;
			ThreadStart("Test");
		}
		ThreadRelease();
	}

	// The work on a thread of its own, told how to say it has ended.
	bool StartWork(const char* name) override
	{
		if (failSpawn)
			return false;
		std::function<void()> ended = EndNotice(TOGGLE);
		return worker.Start(name, [this, ended] { return body ? body(this, ended) : 0; });
	}
	int32 StopWork() override { return worker.Stop(); }
	void ShowState(const char* text) override
	{
		if (text != nullptr)
			status = text;
	}
	void PutPrefs() override {}
	void ToClipboard(TCpyWhat) override {}
	bool ListIsEmpty() override { return true; }
	bool ListIsOutline() override { return false; }
	bool ListIsSelected() override { return false; }

	bool Go() const { return worker.Go(); }

	std::function<int32(TestPage*, const std::function<void()>& ended)> body;
	std::atomic<int32> handedOver{0};
	BString status;
	int32 starts = 0;
	int32 stops = 0;
	int32 lastExit = 0;
	bool failSpawn = false;
	CWorker worker;
};

void TestWindow::MessageReceived(BMessage* message)
{
	if (message->what != TOGGLE) {
		BLooper::MessageReceived(message);
		return;
	}
	toggles++;
	page->StartStop(false);
}

// Runs the window's queue until the condition holds (or a generous limit).
bool RunUntil(const std::function<bool()>& done)
{
	for (int i = 0; i < 4000 && !done(); i++) {
		gui_queue::drain();
		snooze(500);
	}
	gui_queue::drain();
	return done();
}

// Lets whatever is still on its way arrive.
void Settle()
{
	const bigtime_t end = system_time() + 100000;
	while (system_time() < end) {
		gui_queue::drain();
		snooze(1000);
	}
}

class WorkerProtocol : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		MakeBareQtApplication<QCoreApplication>("test_tabs_protocol");
		gui_queue::attach();
	}

	void SetUp() override
	{
		window = new TestWindow;
		page = new TestPage(window);
		window->page = page;
	}

	void TearDown() override
	{
		window->Lock();
		if (page->ThreadRuns())
			page->StartStop(true);
		window->Unlock();
		// What the stopped work handed over still names the page: run it first.
		gui_queue::drain();
		delete page;
		delete window;
		gui_queue::drain();
	}

	// A click on the page's button, stamped with its time as buttons do.
	void Click()
	{
		BMessage click(TOGGLE);
		click.AddInt64("when", system_time());
		window->PostMessage(&click);
	}

	TestWindow* window = nullptr;
	TestPage* page = nullptr;
};

int32 EndAtOnce(TestPage*, const std::function<void()>& ended)
{
	ended();
	return 7;
}

// As the pages' works do: the end is told only when no stop came first.
int32 WorkUntilStopped(TestPage* page, const std::function<void()>& ended)
{
	while (page->Go())
		snooze(1000);
	if (page->Go())
		ended();
	return 3;
}

TEST_F(WorkerProtocol, AWorkerThatEndsByItselfIsJoinedThroughItsNotice)
{
	page->body = EndAtOnce;
	Click();
	ASSERT_TRUE(RunUntil([&] { return page->stops == 1; }));
	EXPECT_FALSE(page->ThreadRuns());
	EXPECT_EQ(page->lastExit, 7);
	EXPECT_EQ(window->toggles.load(), 2);
	// The next command starts a new run: each command is a toggle.
	Click();
	ASSERT_TRUE(RunUntil([&] { return page->stops == 2; }));
	EXPECT_EQ(page->starts, 2);
}

TEST_F(WorkerProtocol, AStopFromTheButtonPostsNoSecondToggle)
{
	page->body = WorkUntilStopped;
	Click();
	ASSERT_TRUE(RunUntil([&] { return page->ThreadRuns(); }));
	Click();
	ASSERT_TRUE(RunUntil([&] { return page->stops == 1; }));
	Settle();
	EXPECT_EQ(window->toggles.load(), 2);
	EXPECT_EQ(page->starts, 1);
	EXPECT_EQ(page->lastExit, 3);
}

TEST_F(WorkerProtocol, AStopThatCrossesTheWorkersEndStartsNothing)
{
	std::atomic<bool> ending{false};
	page->body = [&](TestPage*, const std::function<void()>& ended) {
		ending = true;
		ended();
		return 0;
	};
	// The user clicks "Stop" while the worker ends and posts its own notice;
	// whichever of the two the window handles first ends the run, the other
	// is left over and starts nothing.
	window->Lock();
	page->StartStop(false);
	ASSERT_TRUE(page->ThreadRuns());
	window->Unlock();
	while (!ending)
		snooze(1000);
	snooze(20000);
	Click();
	ASSERT_TRUE(RunUntil([&] { return window->toggles.load() == 2; }));
	Settle();
	EXPECT_EQ(page->starts, 1);
	EXPECT_EQ(page->stops, 1);
	EXPECT_FALSE(page->ThreadRuns());
}

TEST_F(WorkerProtocol, TheStopNeverWaitsForTheWindowWhileTheWorkHandsItThings)
{
	page->body = [&](TestPage* self, const std::function<void()>& ended) {
		while (self->Go()) {
			gui_queue::post([self] { self->handedOver++; });
			snooze(200);
		}
		if (self->Go())
			ended();
		return 0;
	};
	Click();
	ASSERT_TRUE(RunUntil([&] { return page->handedOver.load() > 0; }));
	// The window thread holds its lock and stops the work, which hands the
	// window something all the time: it never needs the window to go on.
	window->Lock();
	ASSERT_TRUE(page->ThreadAquire());
	page->ThreadStop();
	page->ThreadRelease();
	window->Unlock();
	EXPECT_FALSE(page->ThreadRuns());
	EXPECT_FALSE(page->worker.Runs());
}

TEST_F(WorkerProtocol, AThreadThatCannotBeMadeLeavesThePageIdleAndSaysSo)
{
	page->failSpawn = true;
	page->body = EndAtOnce;
	window->Lock();
	ASSERT_TRUE(page->ThreadAquire());
	EXPECT_LT(page->ThreadStart("Test"), 0);
	page->ThreadRelease();
	window->Unlock();
	EXPECT_FALSE(page->ThreadRuns());
	EXPECT_FALSE(page->status.IsEmpty());
	// The next toggle starts normally instead of joining a thread that never was.
	page->failSpawn = false;
	Click();
	ASSERT_TRUE(RunUntil([&] { return page->stops == 1; }));
	EXPECT_EQ(page->lastExit, 7);
}

}
