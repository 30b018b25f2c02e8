// The tab strip's colours, the fitted page, the pulse that follows the
// selected tab's worker, the busy bar's pixels, and the copy to the clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <atomic>
#include <memory>

#include "common/Constants.h"
#include "platform/app/BClipboard.h"
#include "platform/app/BMessage.h"
#include "platform/interface/BBitmap.h"
#include "platform/interface/BTextView.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/ViewRender.h"
#include "platform/kernel/OS.h"
#include "platform/support/TypeConstants.h"
#include "platform/translation/BTranslationUtils.h"
#include "common/CWorker.h"
#include "tabs/CBusyBar.h"
#include "tabs/CTab.h"
#include "tabs/CTabBase.h"
#include "tabs/CTabView.h"
#include "tests/common/ScaleTwo.h"
#include "tests/common/TestApp.h"

namespace {

// The smallest page that can run a worker: its work only sleeps until it is told to stop, and it
// counts the refreshes it gets, so the tests can see whether the pulse reaches it.
class Page : public CTabBase {
public:
	Page(BRect frame, BWindow* window, const char* name) : CTabBase(frame, window, name) {}

	// The work runs on the worker's thread and captures this, so the page must outlive it. It
	// polls Go every 2 ms, which bounds how long a stop has to wait for the loop to end.
	bool StartWork(const char* name) override
	{
		return worker.Start(name, [this] {
			while (worker.Go())
				snooze(2000);
			return 0;
		});
	}
	int32 StopWork() override { return worker.Stop(); }
	// A null text counts as a refresh of what is shown; a real text is ignored here.
	void ShowState(const char* text) override
	{
		if (text == nullptr)
			refreshes++;
	}
	// Start and Stop bracket the thread call with ThreadAquire and ThreadRelease. The tests call
	// both with the window locked.
	void Start()
	{
		ThreadAquire();
		ThreadStart("Work");
		ThreadRelease();
	}
	void Stop()
	{
		ThreadAquire();
		ThreadStop();
		ThreadRelease();
	}
	void PutPrefs() override {}
	void ToClipboard(TCpyWhat) override {}
	bool ListIsEmpty() override { return true; }
	bool ListIsOutline() override { return false; }
	bool ListIsSelected() override { return false; }

	std::atomic<int32> refreshes{0};
	CWorker worker;
};

// The main window's strip with three pages, as the window builds it.
class Strip : public testing::Test {
protected:
	void SetUp() override
	{
		test_app();
		window = new BWindow(BRect(30, 30, 530, 450), "strip", B_TITLED_WINDOW, 0);
		BRect frame = window->Bounds().InsetByCopy(2 * BORDER, 2 * BORDER);
		strip = new CTabView(frame, "tab_view", B_WIDTH_FROM_LABEL, B_FOLLOW_ALL_SIDES);
		window->AddChild(strip);
		BRect bounds = strip->Bounds();
		BRect page(bounds.left + BORDER, bounds.top + BORDER, bounds.right - BORDER - 3,
			bounds.bottom - BORDER - strip->TabHeight() - 3);
		const char* labels[] = {"Illegal MIME Types", "Registered MIME Types", "Auto-Conversion"};
		for (int i = 0; i < 3; i++) {
			pages[i] = new Page(page, window, labels[i]);
			strip->AddTab(pages[i], pages[i]->Tab());
			pages[i]->SetLabel(labels[i]);
		}
		window->Show();
	}

	// Workers still running are stopped before the window quits, because their loops use the
	// pages.
	void TearDown() override
	{
		window->Lock();
		for (Page* page : pages)
			if (page->ThreadRuns())
				page->Stop();
		window->Quit();
		window->Unlock();
		run_for(10);
	}

	BWindow* window = nullptr;
	CTabView* strip = nullptr;
	Page* pages[3] = {};
};

// Tab 1 is selected, so it has an unselected neighbour on either side. A tint of 1.05 is slightly
// darker than the panel colour; each tab is probed near two opposite corners.
TEST_F(Strip, UnselectedTabsAreTintedAndTheSelectedOneIsThePanelColour)
{
	window->Lock();
	strip->Select(1);
	window->Unlock();
	std::unique_ptr<BBitmap> picture(picture_of(strip));
	ASSERT_NE(picture, nullptr);
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	const rgb_color tinted = tint_color(panel, 1.05f);
	for (int32 i = 0; i < 3; i++) {
		BRect tab = strip->TabFrame(i);
		// Inside the filled part, clear of the outline and the label.
		EXPECT_EQ(picture->ColorAt(tab.left + 3, tab.top + 2), i == 1 ? panel : tinted) << "tab " << i;
		EXPECT_EQ(picture->ColorAt(tab.right - 3, tab.bottom - 2), i == 1 ? panel : tinted) << "tab " << i;
	}
}

TEST_F(Strip, APageIsFittedIntoTheContainerWithItsMargin)
{
	BView* container = strip->ContainerView();
	// The order ends on page 1, so pages 0 and 2 have each been selected and left again by the
	// time their windows are checked below.
	for (int32 i : {0, 2, 1}) {
		window->Lock();
		strip->Select(i);
		window->Unlock();
		EXPECT_EQ(pages[i]->Parent(), container);
		// The expected edges come from the container's own bounds, not from the rectangle the
		// pages were made with in SetUp.
		EXPECT_EQ(pages[i]->Frame(), BRect(BORDER, BORDER, container->Bounds().Width() - BORDER,
			container->Bounds().Height() - BORDER)) << "page " << i;
	}
	// Only the selected page is attached.
	EXPECT_EQ(pages[0]->Window(), nullptr);
	EXPECT_EQ(pages[2]->Window(), nullptr);
}

TEST_F(Strip, TheWindowPulsesExactlyWhileTheSelectedPageHasAWorker)
{
	window->Lock();
	pages[0]->Start();
	window->Unlock();
	// The rate is in microseconds: 250000 is four pulses a second, so two refreshes take about
	// half a second.
	EXPECT_EQ(window->PulseRate(), 250000);
	ASSERT_TRUE(run_until([&] { return pages[0]->refreshes.load() >= 2; }));

	window->Lock();
	strip->Select(1);
	window->Unlock();
	EXPECT_EQ(window->PulseRate(), 0);
	// The count is read after the switch, so earlier refreshes don't matter; a pulse still
	// reaching the page would raise it during the wait.
	const int32 before = pages[0]->refreshes.load();
	run_for(300);
	EXPECT_EQ(pages[0]->refreshes.load(), before);

	window->Lock();
	strip->Select(0);
	window->Unlock();
	// Switching away did not stop the worker, so selecting its tab again brings the pulse back.
	EXPECT_EQ(window->PulseRate(), 250000);

	// A run that ends while its tab is not selected leaves the window alone.
	window->Lock();
	strip->Select(2);
	window->Unlock();
	window->Lock();
	pages[0]->Stop();
	window->Unlock();
	// The tab keeps a rate of its own, which must drop to 0 even while it is not selected;
	// otherwise selecting it again below would set the window pulsing for a finished run.
	EXPECT_EQ(pages[0]->Tab()->PulseRate(), 0);
	EXPECT_EQ(window->PulseRate(), 0);
	window->Lock();
	strip->Select(0);
	window->Unlock();
	EXPECT_EQ(window->PulseRate(), 0);
}

// One period of the busy bar's picture, row by row, left to right.
const char* const STRIPES[6] = {"DDLWLBDD", "DMLWBBDG", "GMLBBBMG", "GMBBBLMG", "GDBBLLMD", "DDBWLLDD"};

// Turns a letter of STRIPES into its colour; G is the one letter that takes the default branch.
rgb_color Shade(char code)
{
	switch (code) {
		case 'D': return {0, 0, 80, 255};
		case 'B': return {0, 0, 229, 255};
		case 'W': return {255, 255, 255, 255};
		case 'L': return {216, 216, 216, 255};
		case 'M': return {168, 168, 168, 255};
		default: return {152, 152, 152, 255};
	}
}

TEST(BusyBar, EachStepShowsTheStripesOneRowFurtherAndTheIdleLookIsEmpty)
{
	test_app();
	std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap("ImgBusyBar"));
	if (picture == nullptr)
		GTEST_SKIP() << "the program's resources hold no \"ImgBusyBar\"";
	auto* window = new BWindow(BRect(10, 10, 109, 69), "busy", B_TITLED_WINDOW, 0);
	// BRect edges are inclusive, so the bar is 10 by 21 pixels. The stripes fill x 1 to 8 and y 1
	// to 19, inside a frame one pixel wide.
	auto* bar = new CBusyBar(BRect(0, 0, 9, 20), "", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	window->AddChild(bar);
	window->Show();
	for (int call = 1; call <= 7; call++) {
		window->Lock();
		bar->SetState(true);
		window->Unlock();
		std::unique_ptr<BBitmap> shown(picture_of(bar));
		// Each busy call moves one step on: calls 1 to 5 give steps 1 to 5, call 6 gives 0 and
		// call 7 gives 1 again, which proves the wrap.
		const int step = call % 6;
		EXPECT_EQ(bar->Step(), step);
		// At step 1, y 1 shows row (1 + 1 - 1) % 6 = 1, "DMLWBBDG", so x 4 is white; y 6 wraps
		// round to row 0.
		for (int y = 1; y <= 19; y++)
			for (int x = 1; x <= 8; x++)
				ASSERT_EQ(shown->ColorAt(x, y), Shade(STRIPES[(step + y - 1) % 6][x - 1]))
					<< "call " << call << " at " << x << "," << y;
		EXPECT_EQ(shown->ColorAt(0, 0), make_color(128, 128, 128));
		EXPECT_EQ(shown->ColorAt(9, 20), make_color(128, 128, 128));
	}
	window->Lock();
	bar->SetState(false);
	window->Unlock();
	std::unique_ptr<BBitmap> idle(picture_of(bar));
	EXPECT_EQ(idle->ColorAt(4, 10), ui_color(B_PANEL_BACKGROUND_COLOR));
	EXPECT_EQ(idle->ColorAt(0, 0), make_color(192, 192, 192));
	window->Lock();
	window->Quit();
	window->Unlock();
}

// On a screen scaled by 2 the bar draws its finer picture: each point
// starts with the colour it has at scale 1, and where the stripes step at
// scale 1 (a pixel unlike its right and its lower neighbour) the step is
// made finer inside the point.
TEST(BusyBar, AtScaleTwoTheStripesStepWithinAPoint)
{
	test_app();
	auto* window = new BWindow(BRect(10, 10, 109, 69), "busy", B_TITLED_WINDOW, 0);
	auto* bar = new CBusyBar(BRect(0, 0, 9, 20), "", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	window->AddChild(bar);
	window->Show();
	// Six calls cover every step once, 1 to 5 and then 0.
	for (int call = 1; call <= 6; call++) {
		SCOPED_TRACE(call);
		window->Lock();
		bar->SetState(true);
		window->Unlock();
		std::unique_ptr<BBitmap> coarse(picture_of(bar));
		const QImage fine = drawn_at_scale_two(bar->NativeWidget());
		int stepped = 0;
		// The loops stop one short of the last stripe row and column, so the neighbours at x + 1
		// and y + 1 are still stripes and not frame.
		for (int y = 1; y <= 18; y++) {
			for (int x = 1; x <= 7; x++) {
				const rgb_color shown = coarse->ColorAt(x, y);
				// Point (3, 5) covers the fine pixels 6 to 7 by 10 to 11, and its top left one is
				// compared. The alpha bits are forced on because qRgb gives an opaque value.
				ASSERT_EQ(fine.pixel(2 * x, 2 * y) | 0xff000000u,
					qRgb(shown.red, shown.green, shown.blue)) << "at " << x << "," << y;
				if (shown != coarse->ColorAt(x + 1, y) && shown != coarse->ColorAt(x, y + 1)) {
					stepped++;
					EXPECT_FALSE(point_is_one_colour(fine, x, y)) << "at " << x << "," << y;
				}
			}
		}
		// Guards against a pass without evidence: had no point met the condition, the check inside
		// would never have run.
		EXPECT_GT(stepped, 10);
	}
	window->Lock();
	window->Quit();
	window->Unlock();
}

// The bar is in no window here: its state and step can be set without one.
TEST(BusyBar, AFreshBarSetIdleShowsTheIdleLookAtStepOne)
{
	test_app();
	CBusyBar bar(BRect(0, 0, 9, 20), "", B_FOLLOW_NONE);
	bar.SetState(false);
	EXPECT_EQ(bar.Step(), 1);
	EXPECT_FALSE(bar.IsBusy());
}

TEST(PageClipboard, TheWholeTextGoesOutAsPlainTextAndAnEmptyTextClearsIt)
{
	test_app();
	auto* window = new BWindow(BRect(10, 10, 109, 109), "copy", B_TITLED_WINDOW, 0);
	Page page(BRect(0, 0, 99, 99), window, "TabCopy");
	for (const char* text : {"application/x-bad\nfile\n", ""}) {
		BTextView buffer(BRect(0, 0, 9, 9), "", BRect(0, 0, 9, 9), B_FOLLOW_NONE, 0);
		buffer.SetText(text);
		// The qualified name is needed because Page's own ToClipboard hides the base class
		// overload that takes a text view.
		page.CTabBase::ToClipboard(&buffer);
		EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), text);
		ASSERT_TRUE(be_clipboard->Lock());
		const void* data = nullptr;
		// Starts at -1 so that a size left unset can't pass for the empty text's 0. The size
		// excludes the terminating null: 23 bytes for the first text. For the empty one the type
		// must still be found, with no bytes.
		ssize_t size = -1;
		EXPECT_EQ(be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
		EXPECT_EQ(size, static_cast<ssize_t>(strlen(text)));
		be_clipboard->Unlock();
	}
	window->Lock();
	window->Quit();
	window->Unlock();
}

}
