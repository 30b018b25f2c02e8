// The list and outline views: rows, selection, the latch, collapsing, the
// row under a point and drawing only what is in sight.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/BMessage.h"
#include "platform/interface/BFont.h"
#include "platform/interface/BListItem.h"
#include "platform/interface/BListView.h"
#include "platform/interface/BOutlineListView.h"
#include "platform/interface/BScrollBar.h"
#include "platform/interface/BScrollView.h"
#include "platform/interface/BStringItem.h"
#include "platform/interface/BWindow.h"
#include "tests/common/BareQtApplication.h"

namespace {

// A row of a fixed height that notes every frame it is drawn in.
class Row : public BListItem {
public:
	// The level sets how deep the row lies in the outline, and a row starts out expanded. The
	// default height of 20 puts row n of a plain list at 20 * n to 20 * n + 19, which the expected
	// frames below rely on.
	explicit Row(std::vector<const Row*>* drawn = nullptr, uint32 level = 0, float height = 20)
		: BListItem(level, true), mDrawn(drawn), mFixedHeight(height)
	{
	}
	// Ignoring the font keeps the row heights, and with them the expected positions, the same on a
	// machine with other fonts.
	void Update(BView*, const BFont*) override { SetHeight(mFixedHeight); }
	void DrawItem(BView*, BRect frame, bool) override
	{
		lastFrame = frame;
		// Rows that share a vector leave their drawing order in it. Without one, just the last
		// frame is kept.
		if (mDrawn != nullptr)
			mDrawn->push_back(this);
	}
	BRect lastFrame;

private:
	// Not owned: the test holds the vector and has to keep it alive while the rows may be drawn.
	std::vector<const Row*>* mDrawn;
	float mFixedHeight;
};

// Counts the calls of the selection hook, so a test can tell a real change from a selection that
// stayed as it was.
class SelectionCounter : public BOutlineListView {
public:
	SelectionCounter() : BOutlineListView(BRect(0, 0, 199, 99), "list") {}
	void SelectionChanged() override { changes++; }
	int changes = 0;
};

class ListViewTest : public ::testing::Test {
protected:
	// Runs once before the tests of a suite, also for the fixture derived from this one. Qt needs
	// its application object before the first widget is made.
	static void SetUpTestSuite()
	{
		MakeBareQtApplication<QApplication>("test_lists");
	}

	// An outline of groups, each with children rows under it.
	std::vector<std::unique_ptr<Row>> Fill(BOutlineListView* list, int groups, int children,
		std::vector<const Row*>* drawn = nullptr)
	{
		// The caller owns the rows and the list holds plain pointers to them. In the tests the
		// rows are declared after the list and so are destroyed before it, which is why MakeEmpty
		// has to come first. The order is that of the full outline: a group stands at group *
		// (children + 1), so with two children the groups are at 0, 3 and 6.
		std::vector<std::unique_ptr<Row>> rows;
		for (int group = 0; group < groups; group++) {
			rows.push_back(std::make_unique<Row>(drawn));
			list->AddItem(rows.back().get());
			for (int child = 0; child < children; child++) {
				// Level 1 puts the row under the nearest level 0 row above it, the group just
				// added.
				rows.push_back(std::make_unique<Row>(drawn, 1));
				list->AddItem(rows.back().get());
			}
		}
		return rows;
	}
};

TEST_F(ListViewTest, PlainListKeepsRowsInOrderAndFindsThem)
{
	BListView list(BRect(0, 0, 99, 99), "plain");
	Row a, b, c;
	EXPECT_TRUE(list.AddItem(&a));
	EXPECT_TRUE(list.AddItem(&c));
	// Inserting at 1 pushes c down, so the order becomes a, b, c.
	EXPECT_TRUE(list.AddItem(&b, 1));
	EXPECT_FALSE(list.AddItem(&b));
	EXPECT_FALSE(list.AddItem(nullptr));
	Row stray;
	EXPECT_FALSE(list.AddItem(&stray, 9)) << "an index past the end adds nothing";
	ASSERT_EQ(list.CountItems(), 3);
	EXPECT_EQ(list.ItemAt(1), &b);
	EXPECT_EQ(list.IndexOf(&c), 2);
	EXPECT_EQ(list.ItemAt(3), nullptr);
	EXPECT_EQ(list.ItemFrame(1), BRect(0, 20, 99, 39));
	// Three rows of 20 cover y from 0 up to, but not including, 60. A fraction such as 19.5 still
	// belongs to the row it lies in, and points outside the rows give -1.
	const struct { float y; int32 index; } points[] = {
		{0, 0}, {19.5f, 0}, {20, 1}, {59, 2}, {60, -1}, {-1, -1}};
	for (const auto& point : points)
		EXPECT_EQ(list.IndexOf(BPoint(50, point.y)), point.index) << point.y;
	a.SetHeight(30);
	list.InvalidateItem(0);
	EXPECT_EQ(list.ItemFrame(1), BRect(0, 30, 99, 49)) << "a new height counts once the row is invalidated";
	// Removing by index hands the row back undeleted; removing by pointer tells whether the row
	// was there, so the second try for the same row fails.
	EXPECT_EQ(list.RemoveItem(1), &b);
	EXPECT_TRUE(list.RemoveItem(&a));
	EXPECT_FALSE(list.RemoveItem(&a));
	EXPECT_EQ(list.ItemAt(0), &c);
	list.MakeEmpty();
	EXPECT_TRUE(list.IsEmpty());
	EXPECT_TRUE(list.AddItem(&a)) << "a row taken out may join again";
	list.MakeEmpty();
}

// A list emptied the way a list of owned rows empties itself: every row
// deleted where it stands, the selected one too, then MakeEmpty.
TEST_F(ListViewTest, RowsDeletedInTheListThenMakeEmpty)
{
	SelectionCounter list;
	for (int row = 0; row < 300; row++)
		list.AddItem(new Row(nullptr, row % 10 == 0 ? 0 : 1));
	list.Select(5);
	// The list is not told of the deletions, so its slots go on holding pointers to rows that are
	// gone. The loop reads the slots by index alone and ends at the null past the last one.
	// MakeEmpty must therefore drop the rows and the selection without reading a row.
	for (int32 index = 0; BListItem* row = list.FullListItemAt(index); index++)
		delete row;
	list.MakeEmpty();
	EXPECT_EQ(list.FullListCountItems(), 0);
	EXPECT_EQ(list.CurrentSelection(), -1);
	Row again;
	EXPECT_TRUE(list.AddItem(&again));
	list.MakeEmpty();
}

TEST_F(ListViewTest, SingleSelectionFollowsSelectRemoveAndKeys)
{
	SelectionCounter list;
	auto rows = Fill(&list, 4, 0);
	list.Select(2);
	EXPECT_EQ(list.CurrentSelection(), 2);
	// The argument asks for the second selected row, which a single selection list does not have.
	EXPECT_EQ(list.CurrentSelection(1), -1);
	EXPECT_TRUE(list.IsItemSelected(2));
	list.Select(1);
	EXPECT_FALSE(rows[2]->IsSelected()) << "one row at a time";
	EXPECT_EQ(list.changes, 2);
	list.Select(1);
	EXPECT_EQ(list.changes, 2) << "selecting the selected row changes nothing";
	list.Select(7);
	EXPECT_EQ(list.CurrentSelection(), 1) << "an index past the end keeps the selection";

	// The keys start from row 1, and each works on the selection the one before it left. Arrows
	// stop at the first and last row. A page of 100 pixels is longer than the four rows together,
	// so the page keys land on the ends.
	const struct { char key; int32 selected; } keys[] = {
		{B_DOWN_ARROW, 2}, {B_DOWN_ARROW, 3}, {B_DOWN_ARROW, 3}, {B_HOME, 0}, {B_UP_ARROW, 0},
		{B_END, 3}, {B_PAGE_UP, 0}, {B_PAGE_DOWN, 3}};
	for (const auto& key : keys) {
		list.KeyDown(&key.key, 1);
		EXPECT_EQ(list.CurrentSelection(), key.selected) << int(key.key);
	}
	// The last key left row 3 selected, so the removal below takes out the selected row and must
	// report exactly one change.
	const int before = list.changes;
	EXPECT_EQ(list.RemoveItem(3), rows[3].get());
	EXPECT_EQ(list.CurrentSelection(), -1) << "the selected row went";
	EXPECT_FALSE(rows[3]->IsSelected());
	EXPECT_EQ(list.changes, before + 1);
	list.Select(0);
	list.DeselectAll();
	EXPECT_EQ(list.CurrentSelection(), -1);
	list.MakeEmpty();
}

TEST_F(ListViewTest, MouseSelectsTheRowUnderIt)
{
	BListView list(BRect(0, 0, 99, 99), "plain");
	Row a, b;
	list.AddItem(&a);
	list.AddItem(&b);
	// A y of 25 lies in the second row, 20 to 39. The press at 90 is below the end of the rows.
	list.MouseDown(BPoint(5, 25));
	EXPECT_EQ(list.CurrentSelection(), 1);
	list.MouseDown(BPoint(5, 90));
	EXPECT_EQ(list.CurrentSelection(), -1) << "a press below the rows clears the selection";
	list.MakeEmpty();
}

TEST_F(ListViewTest, CollapseHidesTheSubtreeAndExpandShowsIt)
{
	BOutlineListView list(BRect(0, 0, 199, 99), "outline");
	auto rows = Fill(&list, 3, 2);
	Row* second = rows[3].get();
	ASSERT_EQ(list.FullListCountItems(), 9);
	ASSERT_EQ(list.CountItems(), 9);
	EXPECT_EQ(list.CountItemsUnder(second, true), 2);
	EXPECT_EQ(list.Superitem(rows[4].get()), second);
	EXPECT_EQ(list.Superitem(second), nullptr);
	EXPECT_EQ(rows[4]->OutlineLevel(), 1u);

	// The row picked is a child of the group about to close, so the selection would point at a
	// hidden row if collapsing left it alone.
	list.Select(list.IndexOf(rows[5].get()));
	list.Collapse(second);
	EXPECT_FALSE(list.IsExpanded(3));
	// Two of nine rows are hidden. Plain indexes count the rows shown, so the third group moves
	// from 6 to 4, while the FullList calls still count hidden rows and keep their numbers.
	EXPECT_EQ(list.CountItems(), 7);
	EXPECT_EQ(list.ItemAt(4), rows[6].get());
	EXPECT_EQ(list.IndexOf(rows[4].get()), -1);
	EXPECT_EQ(list.FullListIndexOf(rows[4].get()), 4);
	EXPECT_EQ(list.FullListItemAt(5), rows[5].get());
	EXPECT_EQ(list.CurrentSelection(), -1) << "a hidden row is not selected";

	// A row added under a collapsed row goes directly below it, one level
	// deeper, and stays hidden until it opens.
	Row late;
	list.AddUnder(&late, second);
	EXPECT_EQ(list.FullListIndexOf(&late), 4);
	// The row was made with level 0; AddUnder sets its level from the row it joins.
	EXPECT_EQ(late.OutlineLevel(), 1u);
	EXPECT_EQ(list.CountItems(), 7);
	list.Expand(second);
	// The seven rows shown are joined by the two old children and the late one.
	EXPECT_EQ(list.CountItems(), 10);
	EXPECT_EQ(list.ItemAt(4), &late);
	list.MakeEmpty();
}

TEST_F(ListViewTest, LatchClickTogglesOnlyRowsWithSubitems)
{
	SelectionCounter list;
	// With the lone row added below, the list holds a group, its child, a second group, its child
	// and the lone row, at 0, 20, 40, 60 and 80.
	auto rows = Fill(&list, 2, 1);
	Row lone;
	list.AddItem(&lone);
	const float latch = BOutlineListView::LATCH_WIDTH;
	// The latch zone of a top row runs from 0 up to, but not including, LATCH_WIDTH. This press
	// hits its last pixel, and the one at latch itself further down is the first to select.
	list.MouseDown(BPoint(latch - 1, 5));
	EXPECT_FALSE(rows[0]->IsExpanded());
	EXPECT_EQ(list.CountItems(), 4);
	EXPECT_EQ(list.changes, 0) << "the latch leaves the selection alone";
	list.MouseDown(BPoint(2, 5));
	EXPECT_TRUE(rows[0]->IsExpanded());
	list.MouseDown(BPoint(latch, 5));
	EXPECT_EQ(list.CurrentSelection(), 0) << "right of the latch the press selects";
	list.MouseDown(BPoint(latch + 2, 25));
	EXPECT_EQ(list.CurrentSelection(), 1);
	// The child's own latch zone is one level in; it has no subitems.
	list.MouseDown(BPoint(latch + 2, 85));
	EXPECT_EQ(list.CurrentSelection(), 4);
	// The press falls in row 3, a child without rows of its own, so it selects where a group would
	// have toggled.
	list.MouseDown(BPoint(1, 65));
	EXPECT_EQ(list.CurrentSelection(), 3) << "a row without subitems has no latch";

	const char left = B_LEFT_ARROW, right = B_RIGHT_ARROW;
	list.Select(1);
	list.KeyDown(&left, 1);
	EXPECT_EQ(list.CurrentSelection(), 0) << "left on a leaf steps up to its superitem";
	// The selection is now on the open group itself, where the same key closes it instead of
	// stepping up.
	list.KeyDown(&left, 1);
	EXPECT_FALSE(rows[0]->IsExpanded());
	list.KeyDown(&right, 1);
	EXPECT_TRUE(rows[0]->IsExpanded());
	list.MakeEmpty();
}

TEST_F(ListViewTest, DrawsOnlyTheRowsInSightIndentedByLevel)
{
	std::vector<const Row*> drawn;
	BOutlineListView list(BRect(0, 0, 199, 99), "outline");
	// A thousand rows are far more than fit in view, so drawing rows out of sight would show in
	// the count.
	auto rows = Fill(&list, 100, 9, &drawn);
	list.Collapse(rows[0].get());

	list.Draw(BRect(0, 0, 199, 99));
	ASSERT_EQ(drawn.size(), 5u) << "five rows of 20 fill 100 pixels";
	EXPECT_EQ(drawn[0], rows[0].get());
	EXPECT_EQ(drawn[1], rows[10].get()) << "the collapsed group's rows are skipped";
	EXPECT_EQ(drawn[2], rows[11].get());
	// A row's frame starts one latch width in for its own level and one more for each level above
	// it. Row 11 is the third one shown, hence its top of 2 * 20 = 40.
	EXPECT_EQ(rows[0]->lastFrame, BRect(BOutlineListView::LATCH_WIDTH, 0, 199, 19));
	EXPECT_EQ(rows[11]->lastFrame, BRect(2 * BOutlineListView::LATCH_WIDTH, 40, 199, 59));

	// A strip far down draws the rows it crosses and nothing else.
	drawn.clear();
	// The strip starts and ends inside rows: 5010 / 20 is 250.5 and 5035 / 20 is 251.75, so rows
	// 250 and 251 are drawn, both of them just partly covered.
	list.Draw(BRect(0, 5010, 199, 5035));
	ASSERT_EQ(drawn.size(), 2u);
	EXPECT_EQ(drawn[0], list.ItemAt(250));
	EXPECT_EQ(drawn[1], list.ItemAt(251));
	list.MakeEmpty();
}

TEST_F(ListViewTest, SelectionMessageIsKeptAndReplaced)
{
	BListView list(BRect(0, 0, 99, 99), "plain");
	// Without a message the command reads as 0, so it can be asked for at any time.
	EXPECT_EQ(list.SelectionCommand(), 0u);
	list.SetSelectionMessage(new BMessage('csel'));
	EXPECT_EQ(list.SelectionCommand(), uint32('csel'));
	list.SetSelectionMessage(new BMessage('next'));
	EXPECT_EQ(list.SelectionMessage()->what, uint32('next'));
	list.SetSelectionMessage(nullptr);
	EXPECT_EQ(list.SelectionMessage(), nullptr);
}

}

namespace {

// A window that notes the commands it receives.
class RecordingWindow : public BWindow {
public:
	RecordingWindow() : BWindow(BRect(50, 50, 349, 249), "lists", B_TITLED_WINDOW, 0) {}
	void MessageReceived(BMessage* message) override
	{
		// The default of -2 keeps a message without an index apart from -1, which stands for no
		// selection. Other messages go on to the base class.
		if (message->what == 'csel')
			selections.push_back(message->GetInt32("index", -2));
		else
			BWindow::MessageReceived(message);
	}
	std::vector<int32> selections;
};

// The views shown in a real window of the offscreen platform, painted by Qt.
class ShownListTest : public ListViewTest {
protected:
	void SetUp() override
	{
		mWindow = new RecordingWindow;
		mList = new BOutlineListView(BRect(0, 0, 185, 185), "outline", B_SINGLE_SELECTION_LIST,
			B_FOLLOW_ALL_SIDES);
		mList->SetSelectionMessage(new BMessage('csel'));
		mWindow->AddChild(new BScrollView("", mList, B_FOLLOW_ALL_SIDES, 0, false, true));
		// Makes 30 groups of three rows, 120 in all, with group g at mRows[4 * g]. The fixture
		// owns them.
		for (int group = 0; group < 30; group++) {
			char text[32];
			snprintf(text, sizeof(text), "group %d", group);
			mRows.push_back(std::make_unique<BStringItem>(text));
			mList->AddItem(mRows.back().get());
			for (int child = 0; child < 3; child++) {
				snprintf(text, sizeof(text), "row %d.%d", group, child);
				mRows.push_back(std::make_unique<BStringItem>(text, 1));
				mList->AddItem(mRows.back().get());
			}
		}
		mWindow->Show();
		Pump();
	}

	void TearDown() override
	{
		mWindow->Lock();
		// The list has to let go of the rows before the fixture's members are destroyed. The
		// events pumped after Quit let the window finish closing while the application still runs.
		mList->MakeEmpty();
		mWindow->Quit();
		Pump();
	}

	static void Pump()
	{
		// Handling one event can queue another, such as a repaint after a layout, so one round may
		// not be enough.
		for (int round = 0; round < 5; round++)
			QApplication::processEvents();
	}

	QImage Shot() const
	{
		// The picture shows the part of the list in sight, so its top line is Bounds().top and not
		// row 0 once the list is scrolled. The fixed pixel format lets pixels be compared with
		// qRgb values.
		return mList->NativeWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
	}

	static bool Dark(QRgb pixel) { return qGray(pixel) < 160; }

	// Whether any pixel of the rectangle (view coordinates, scrolled to the
	// top) is dark: a latch or text.
	static bool AnyDark(const QImage& image, BRect rect)
	{
		// Both edges belong to the rectangle, which has to lie inside the picture.
		for (int y = int(rect.top); y <= int(rect.bottom); y++) {
			for (int x = int(rect.left); x <= int(rect.right); x++) {
				if (Dark(image.pixel(x, y)))
					return true;
			}
		}
		return false;
	}

	RecordingWindow* mWindow = nullptr;
	BOutlineListView* mList = nullptr;
	std::vector<std::unique_ptr<BStringItem>> mRows;
};

TEST_F(ShownListTest, PaintsLatchesSelectionAndKeepsTheScrollBarInStep)
{
	ASSERT_NE(mList->NativeWidget(), nullptr);
	// Height() is bottom minus top, one less than the number of pixels.
	const float rowHeight = mList->ItemFrame(0).Height() + 1;
	BScrollBar* bar = mList->ScrollBar(B_VERTICAL);
	ASSERT_NE(bar, nullptr);
	float low, high;
	bar->GetRange(&low, &high);
	const float page = mList->Bounds().Height() + 1;
	// The bar's value is the top of the view, so its largest value is the full height less one
	// page. Rows of 20 pixels and a page of 186 would give 2400 - 186 = 2214.
	EXPECT_EQ(high, 120 * rowHeight - page);
	EXPECT_FLOAT_EQ(bar->Proportion(), page / (120 * rowHeight));

	mWindow->Lock();
	mList->Collapse(mRows[0].get());
	// Index 1 is counted after the collapse, so it is the second group, mRows[4], and not a child
	// of the first.
	mList->Select(1);
	mWindow->Unlock();
	Pump();
	const QImage shot = Shot();
	const BRect group = mList->ItemFrame(0);
	const BRect selected = mList->ItemFrame(1);
	const BRect child = mList->ItemFrame(2);
	const float latch = BOutlineListView::LATCH_WIDTH;
	EXPECT_TRUE(AnyDark(shot, BRect(0, group.top, latch - 1, group.bottom))) << "latch of a group";
	// A child's text starts after two latch widths, so whatever is dark left of that would be a
	// latch.
	EXPECT_FALSE(AnyDark(shot, BRect(0, child.top, 2 * latch - 1, child.bottom)))
		<< "no latch for a row without subitems";
	const rgb_color marked = ui_color(B_LIST_SELECTED_BACKGROUND_COLOR);
	// The point is near the right edge, away from the short text, so the plain background colour
	// is read.
	EXPECT_EQ(shot.pixel(int(selected.right) - 2, int(selected.top) + 1),
		qRgb(marked.red, marked.green, marked.blue)) << "the selected row's background";
	EXPECT_EQ(mList->ItemAt(1), mRows[4].get()) << "the collapsed group's rows are gone";
	ASSERT_FALSE(mWindow->selections.empty());
	EXPECT_EQ(mWindow->selections.back(), 1) << "the window hears of the selection";

	bar->GetRange(&low, &high);
	EXPECT_EQ(high, 117 * rowHeight - page) << "the range follows the rows shown";
	mWindow->Lock();
	// Row 80 lies below the view. The list scrolls down just far enough to show it, which puts its
	// bottom edge on that of the view.
	mList->Select(80);
	mList->ScrollToSelection();
	mWindow->Unlock();
	Pump();
	EXPECT_EQ(mList->Bounds().bottom, mList->ItemFrame(80).bottom);
	EXPECT_EQ(bar->Value(), mList->Bounds().top);

	// Collapsing everything while scrolled down brings the list back up to
	// its new last page, painted there.
	mWindow->Lock();
	// The walk uses full list indexes, which collapsing does not change; indexes of the rows shown
	// would shift under the loop.
	for (int32 index = 0; BListItem* row = mList->FullListItemAt(index); index++) {
		if (row->OutlineLevel() == 0)
			mList->Collapse(row);
	}
	mWindow->Unlock();
	Pump();
	ASSERT_EQ(mList->CountItems(), 30);
	const BRect last = mList->ItemFrame(29);
	EXPECT_EQ(mList->Bounds().bottom, last.bottom);
	EXPECT_EQ(bar->Value(), mList->Bounds().top);
	const float top = mList->Bounds().top;
	// The frame is in list coordinates, so the scroll offset is taken off to find the row in the
	// picture.
	EXPECT_TRUE(AnyDark(Shot(), BRect(0, last.top - top, latch - 1, last.bottom - top)))
		<< "the last group's latch is painted at the bottom";
}

}

TEST_F(ListViewTest, TheSidewaysScrollBarSpansTheWidestRow)
{
	auto pump = [] {
		for (int round = 0; round < 5; round++)
			QApplication::processEvents();
	};
	RecordingWindow* window = new RecordingWindow;
	BOutlineListView* list = new BOutlineListView(BRect(0, 0, 185, 185), "wide",
		B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES);
	window->AddChild(new BScrollView("", list, B_FOLLOW_ALL_SIDES, 0, true, true));
	// These rows live on the stack, so the list is emptied before the test ends. The wide one is a
	// child, which brings its indent into the width as well.
	BStringItem top("short"), wide(std::string(120, 'W').c_str(), 1), other("other");
	list->AddItem(&top);
	list->AddItem(&wide);
	list->AddItem(&other);
	window->Show();
	pump();

	BScrollBar* bar = list->ScrollBar(B_HORIZONTAL);
	ASSERT_NE(bar, nullptr);
	// A level 1 row has two latch widths to the left of its text.
	const float widest = 2 * BOutlineListView::LATCH_WIDTH + wide.Width();
	const float page = list->Bounds().Width() + 1;
	float low, high;
	bar->GetRange(&low, &high);
	EXPECT_EQ(low, 0);
	EXPECT_FLOAT_EQ(high, widest - page);
	EXPECT_FLOAT_EQ(bar->Proportion(), page / widest);

	// Real input moves it: Shift with the wheel, the wheel turned sideways,
	// a click beside the knob. The rows move with it.
	QWidget* view = list->NativeWidget();
	const QImage before = view->grab().toImage();
	const QPointF at(50, 20);
	struct Input {
		const char* name;
		QPoint angle;
		Qt::KeyboardModifiers modifiers;
	};
	// Both events mean one notch to the right: with Shift held, the vertical angle is taken as a
	// sideways one.
	for (const Input& input : {Input{"Shift and the wheel", QPoint(0, -120), Qt::ShiftModifier},
			 Input{"the wheel sideways", QPoint(-120, 0), Qt::NoModifier}}) {
		SCOPED_TRACE(input.name);
		const float left = list->Bounds().left;
		QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), input.angle, Qt::NoButton,
			input.modifiers, Qt::NoScrollPhase, false);
		QApplication::sendEvent(view, &wheel);
		pump();
		EXPECT_GT(list->Bounds().left, left);
		EXPECT_EQ(list->Bounds().top, 0);
	}
	// The native widget may contain the Qt scroll bar or be one itself, so both are tried.
	auto* native = bar->NativeWidget()->findChild<QScrollBar*>();
	if (native == nullptr)
		native = qobject_cast<QScrollBar*>(bar->NativeWidget());
	ASSERT_NE(native, nullptr);
	const float left = list->Bounds().left;
	QTest::mouseClick(native, Qt::LeftButton, Qt::NoModifier,
		QPoint(native->width() - 20, native->height() / 2));
	pump();
	EXPECT_GT(list->Bounds().left, left);
	EXPECT_NE(view->grab().toImage(), before);

	window->Lock();
	list->MakeEmpty();
	window->Quit();
	pump();
}

namespace {

// A worker fills the shown list under the window's lock while the GUI thread
// paints it, as the checker files its findings: the rows, the picture and the
// scroll bar all end up in step.
// A row that counts how often it is drawn.
class CountedRow : public BStringItem {
public:
	using BStringItem::BStringItem;
	void DrawItem(BView* owner, BRect frame, bool complete) override
	{
		draws++;
		BStringItem::DrawItem(owner, frame, complete);
	}
	std::atomic<int> draws = 0;
};

// A worker's changes are painted at most ten times a second while it runs,
// and its last change always reaches the screen.
TEST_F(ShownListTest, WorkerAddsRowsUnderTheLockWhileTheWindowPaints)
{
	mWindow->Lock();
	mList->MakeEmpty();
	mWindow->Unlock();
	std::vector<std::unique_ptr<BStringItem>> added;
	// The first row stays in sight because the list is not scrolled, so its count stands for the
	// paints of the list.
	auto* first = new CountedRow("first");
	added.emplace_back(first);
	// The comparison doubles as the level: rows 100, 200 and so on get 0 and become groups, the
	// others get 1.
	for (int row = 1; row < 2000; row++)
		added.push_back(std::make_unique<BStringItem>(row % 100 == 0 ? "group" : "row", row % 100 != 0));
	std::atomic<bool> done = false;
	QElapsedTimer running;
	running.start();
	std::thread worker([&] {
		// The lock is taken anew for each row, which gives the painting thread its turns. The
		// pause after one row in twenty comes 100 times, so the run lasts at least 100 ms and
		// leaves time for several paints.
		for (size_t row = 0; row < added.size(); row++) {
			mWindow->Lock();
			mList->AddItem(added[row].get());
			mWindow->Unlock();
			if (row % 20 == 0)
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		done = true;
	});
	while (!done)
		QApplication::processEvents();
	// The time and the count are read as soon as the loop ends, before the last paint that the
	// wait below allows for.
	const qint64 ran = running.elapsed();
	const int paintsWhileRunning = first->draws;
	worker.join();
	const float rowHeight = mList->ItemFrame(0).Height() + 1;
	const float range = 2000 * rowHeight - (mList->Bounds().Height() + 1);
	// The wait handles events itself, so a delayed paint and the new range can still arrive within
	// the two seconds.
	EXPECT_TRUE(QTest::qWaitFor([&] {
		float low, high;
		mList->ScrollBar(B_VERTICAL)->GetRange(&low, &high);
		return high == range;
	}, 2000)) << "the last change is painted";
	EXPECT_EQ(mList->FullListCountItems(), 2000);
	EXPECT_TRUE(AnyDark(Shot(), mList->ItemFrame(1))) << "the rows are painted";
	// A run of 250 ms allows 250 / 100 + 2 = 4 paints; the extra two leave room for those at the
	// start and end.
	EXPECT_LE(paintsWhileRunning, ran / 100 + 2) << ran << " ms";
	mWindow->Lock();
	mList->MakeEmpty();
	mWindow->Unlock();
}

}

namespace {

// A row that sets the font it draws in, as the findings rows do.
class FontRow : public BStringItem {
public:
	using BStringItem::BStringItem;
	void DrawItem(BView* owner, BRect frame, bool complete) override
	{
		// Sets the font on the view in the middle of its own paint, which is the case the test
		// below is about.
		owner->SetFont(be_bold_font);
		BStringItem::DrawItem(owner, frame, complete);
	}
};

// Counts the paints of the whole list, whichever rows they cover.
class DrawCounter : public BOutlineListView {
public:
	DrawCounter() : BOutlineListView(BRect(0, 0, 185, 185), "counted") {}
	void Draw(BRect update) override
	{
		draws++;
		BOutlineListView::Draw(update);
	}
	int draws = 0;
};

// A font set by a row while it draws is no change of the list: the next row
// added still gets painted (rows added right after a paint are painted a
// moment later, so the test waits for it).
TEST_F(ListViewTest, RowsThatSetTheirFontLeaveLaterChangesPainted)
{
	auto* window = new BWindow(BRect(50, 50, 249, 249), "fonts", B_TITLED_WINDOW, 0);
	auto* list = new DrawCounter;
	window->AddChild(list);
	FontRow first("first");
	list->AddItem(&first);
	window->Show();
	auto pump = [] {
		for (int round = 0; round < 5; round++)
			QApplication::processEvents();
	};
	pump();
	// The first paint must be over, with the row's font set, before the second row is added;
	// otherwise a paint still due for the first row could pass for the one awaited.
	const int before = list->draws;
	ASSERT_GT(before, 0);
	FontRow second("second");
	window->Lock();
	list->AddItem(&second);
	window->Unlock();
	QElapsedTimer clock;
	clock.start();
	// Ends at the first new paint, or after two seconds, so a missing paint fails the check
	// instead of hanging the test.
	while (list->draws == before && clock.elapsed() < 2000)
		pump();
	EXPECT_GT(list->draws, before);
	window->Lock();
	list->MakeEmpty();
	window->Quit();
	pump();
}

}
