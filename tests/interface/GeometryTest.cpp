// Frames, bounds, resizing modes and coordinate conversion of views.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include "platform/interface/BView.h"
#include "platform/interface/BWindow.h"
#include "tests/common/TestApp.h"

namespace {

// A resizing mode and the frame the child must have once its parent has grown. Frames are in the
// parent's coordinates and include both edges, so 10 to 29 is 20 pixels.
struct FollowCase {
	uint32 mode;
	BRect after;
};

TEST(Geometry, ChildrenFollowTheirParentByTheirResizingMode)
{
	test_app();
	// A child at 10,10 to 29,29 of a 100 x 100 parent that grows by 40 x 20.
	const FollowCase cases[] = {
		{B_FOLLOW_NONE, BRect(10, 10, 29, 29)},
		{B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 29, 29)},
		{B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(50, 30, 69, 49)},
		{B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 69, 29)},
		{B_FOLLOW_LEFT | B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM, BRect(10, 10, 69, 49)},
		{B_FOLLOW_ALL_SIDES, BRect(10, 10, 69, 49)},
		{B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(30, 20, 49, 39)},
	};
	// New views for each case keep the growth of one case out of the next.
	for (const FollowCase& c : cases) {
		BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
		auto* child = new BView(BRect(10, 10, 29, 29), "child", c.mode, 0);
		parent.AddChild(child);
		// The parent grows to 140 x 120. A child tied to the right and bottom moves by the whole
		// growth, to 10 + 40 = 50 and 10 + 20 = 30; a centred one moves by half of it, to 30 and
		// 20; one tied to both sides stretches, its right edge going from 29 to 69.
		parent.ResizeBy(40, 20);
		EXPECT_EQ(child->Frame(), c.after) << "mode " << c.mode;
	}
}

TEST(Geometry, ResizingReachesGrandchildrenAndFrameHooks)
{
	test_app();
	struct Recorder : BView {
		Recorder() : BView(BRect(0, 0, 49, 49), "r", B_FOLLOW_ALL_SIDES, B_FRAME_EVENTS) {}
		void FrameResized(float w, float h) override { width = w, height = h; }
		float width = 0, height = 0;
	};
	auto* window = new BWindow(BRect(50, 50, 249, 149), "geometry", B_TITLED_WINDOW, 0);
	auto* middle = new BView(BRect(0, 0, 199, 99), "middle", B_FOLLOW_ALL_SIDES, 0);
	auto* inner = new Recorder;
	middle->AddChild(inner);
	window->AddChild(middle);
	// A size is the distance from the first pixel to the last, so the window goes from 199 x 99 to
	// 299 x 149. The growth of 100 x 50 passes through middle to inner, whose far corner moves
	// from 49, 49 to 149, 99.
	window->ResizeTo(299, 149);
	EXPECT_EQ(middle->Frame(), BRect(0, 0, 299, 149));
	EXPECT_EQ(inner->Frame(), BRect(0, 0, 149, 99));
	EXPECT_EQ(inner->width, 149);
	EXPECT_EQ(inner->height, 99);
	window->Lock();
	window->Quit();
	window->Unlock();
}

TEST(Geometry, BoundsFollowTheScrollOriginAndConversionsMatch)
{
	test_app();
	auto* window = new BWindow(BRect(100, 60, 299, 259), "convert", B_TITLED_WINDOW, 0);
	auto* outer = new BView(BRect(20, 30, 119, 129), "outer", B_FOLLOW_NONE, 0);
	auto* inner = new BView(BRect(5, 6, 54, 55), "inner", B_FOLLOW_NONE, 0);
	outer->AddChild(inner);
	window->AddChild(outer);
	EXPECT_EQ(inner->Bounds(), BRect(0, 0, 49, 49));
	EXPECT_EQ(inner->ConvertToParent(BPoint(1, 2)), BPoint(6, 8));
	// The origins of window, outer and inner add up: 100 + 20 + 5 = 125 and 60 + 30 + 6 = 96.
	EXPECT_EQ(inner->ConvertToScreen(BPoint(0, 0)), BPoint(125, 96));
	// Scrolling shifts the bounds of outer but not their size, and its child appears 40 higher, at
	// 96 - 40 = 56.
	outer->ScrollTo(BPoint(0, 40));
	EXPECT_EQ(outer->Bounds(), BRect(0, 40, 99, 139));
	EXPECT_EQ(inner->ConvertToScreen(BPoint(0, 0)), BPoint(125, 56));
	EXPECT_EQ(inner->ConvertFromScreen(BPoint(125, 56)), BPoint(0, 0));
	window->Lock();
	window->Quit();
	window->Unlock();
}

TEST(Geometry, WindowsKeepToTheirSizeLimits)
{
	test_app();
	auto* window = new BWindow(BRect(30, 30, 530, 450), "limits", B_TITLED_WINDOW, 0);
	window->SetSizeLimits(320, 99999, 300, 99999);
	window->ResizeTo(100, 100);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 320, 300));
	window->ResizeTo(600, 500);
	EXPECT_EQ(window->Frame(), BRect(30, 30, 630, 530));
	window->Show();
	run_until([&] { return window->NativeWidget()->isVisible(); });
	// A frame width of 600 covers 601 pixels, which is what the native widget counts.
	EXPECT_EQ(window->NativeWidget()->width(), 601);
	window->Lock();
	window->Quit();
	window->Unlock();
}

}

TEST(Geometry, AWindowShownWithItsTitleBarOffEveryScreenComesOntoTheNearest)
{
	test_app();
	const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
	ASSERT_GE(area.width(), 400);
	// The title bar sits above the frame, so a frame must start at least this far below the top of
	// the area for its bar to be in sight.
	const float bar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
	const float right = area.right(), bottom = area.bottom();
	struct Case {
		const char* name;
		BPoint saved;
		BPoint shown;
	};
	// A window of 200 x 100 at each place.
	const Case cases[] = {
		{"on the screen", BPoint(30, 30 + bar), BPoint(30, 30 + bar)},
		{"its bar partly on the screen", BPoint(right - 99, 50), BPoint(right - 99, 50)},
		{"far right and below", BPoint(right + 3000, bottom + 2000),
			BPoint(right - 199, bottom - 99)},
		{"far left", BPoint(-3000, 100), BPoint(area.left(), 100)},
		{"its bar above the top", BPoint(100, area.top() + bar / 2),
			BPoint(100, area.top() + bar)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		auto* window = new BWindow(BRect(0, 0, 199, 99).OffsetToCopy(c.saved.x, c.saved.y), "placed",
			B_TITLED_WINDOW, 0);
		window->Show();
		// The place is checked straight after Show, with no events handled in between. From far
		// right the window comes back until its right edge, right - 199 + 199, is the area's own.
		EXPECT_EQ(window->Frame(), BRect(0, 0, 199, 99).OffsetToCopy(c.shown.x, c.shown.y));
		window->Lock();
		window->Quit();
		window->Unlock();
	}
}
