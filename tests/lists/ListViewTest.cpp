// The list and outline views: rows, selection, the latch, collapsing, the
// row under a point and drawing only what is in sight.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <vector>

#include "platform/app/BMessage.h"
#include "platform/interface/BListItem.h"
#include "platform/interface/BListView.h"
#include "platform/interface/BOutlineListView.h"

namespace {

// A row of a fixed height that notes every frame it is drawn in.
class Row : public BListItem {
public:
	explicit Row(std::vector<const Row*>* drawn = nullptr, uint32 level = 0, float height = 20)
		: BListItem(level, true), mDrawn(drawn), mFixedHeight(height)
	{
	}
	void Update(BView*, const BFont*) override { SetHeight(mFixedHeight); }
	void DrawItem(BView*, BRect frame, bool) override
	{
		lastFrame = frame;
		if (mDrawn != nullptr)
			mDrawn->push_back(this);
	}
	BRect lastFrame;

private:
	std::vector<const Row*>* mDrawn;
	float mFixedHeight;
};

class SelectionCounter : public BOutlineListView {
public:
	SelectionCounter() : BOutlineListView(BRect(0, 0, 199, 99), "list") {}
	void SelectionChanged() override { changes++; }
	int changes = 0;
};

class ListViewTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		if (QApplication::instance() == nullptr) {
			static int argc = 1;
			static char name[] = "test_lists";
			static char* argv[] = {name, nullptr};
			new QApplication(argc, argv);
		}
	}

	// An outline of groups, each with children rows under it.
	std::vector<std::unique_ptr<Row>> Fill(BOutlineListView* list, int groups, int children,
		std::vector<const Row*>* drawn = nullptr)
	{
		std::vector<std::unique_ptr<Row>> rows;
		for (int group = 0; group < groups; group++) {
			rows.push_back(std::make_unique<Row>(drawn));
			list->AddItem(rows.back().get());
			for (int child = 0; child < children; child++) {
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
	EXPECT_TRUE(list.AddItem(&b, 1));
	EXPECT_FALSE(list.AddItem(&b));
	EXPECT_FALSE(list.AddItem(nullptr));
	EXPECT_FALSE(list.AddItem(new Row, 9)) << "an index past the end adds nothing";
	ASSERT_EQ(list.CountItems(), 3);
	EXPECT_EQ(list.ItemAt(1), &b);
	EXPECT_EQ(list.IndexOf(&c), 2);
	EXPECT_EQ(list.ItemAt(3), nullptr);
	EXPECT_EQ(list.ItemFrame(1), BRect(0, 20, 99, 39));
	const struct { float y; int32 index; } points[] = {
		{0, 0}, {19.5f, 0}, {20, 1}, {59, 2}, {60, -1}, {-1, -1}};
	for (const auto& point : points)
		EXPECT_EQ(list.IndexOf(BPoint(50, point.y)), point.index) << point.y;
	EXPECT_EQ(list.RemoveItem(1), &b);
	EXPECT_TRUE(list.RemoveItem(&a));
	EXPECT_FALSE(list.RemoveItem(&a));
	EXPECT_EQ(list.ItemAt(0), &c);
	list.MakeEmpty();
	EXPECT_TRUE(list.IsEmpty());
	EXPECT_TRUE(list.AddItem(&a)) << "a row taken out may join again";
	list.MakeEmpty();
}

TEST_F(ListViewTest, SingleSelectionFollowsSelectRemoveAndKeys)
{
	SelectionCounter list;
	auto rows = Fill(&list, 4, 0);
	list.Select(2);
	EXPECT_EQ(list.CurrentSelection(), 2);
	EXPECT_EQ(list.CurrentSelection(1), -1);
	EXPECT_TRUE(list.IsItemSelected(2));
	list.Select(1);
	EXPECT_FALSE(rows[2]->IsSelected()) << "one row at a time";
	EXPECT_EQ(list.changes, 2);
	list.Select(1);
	EXPECT_EQ(list.changes, 2) << "selecting the selected row changes nothing";
	list.Select(7);
	EXPECT_EQ(list.CurrentSelection(), 1) << "an index past the end keeps the selection";

	const struct { char key; int32 selected; } keys[] = {
		{B_DOWN_ARROW, 2}, {B_DOWN_ARROW, 3}, {B_DOWN_ARROW, 3}, {B_HOME, 0}, {B_UP_ARROW, 0},
		{B_END, 3}, {B_PAGE_UP, 0}, {B_PAGE_DOWN, 3}};
	for (const auto& key : keys) {
		list.KeyDown(&key.key, 1);
		EXPECT_EQ(list.CurrentSelection(), key.selected) << int(key.key);
	}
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

	list.Select(list.IndexOf(rows[5].get()));
	list.Collapse(second);
	EXPECT_FALSE(list.IsExpanded(3));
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
	EXPECT_EQ(late.OutlineLevel(), 1u);
	EXPECT_EQ(list.CountItems(), 7);
	list.Expand(second);
	EXPECT_EQ(list.CountItems(), 10);
	EXPECT_EQ(list.ItemAt(4), &late);
	list.MakeEmpty();
}

TEST_F(ListViewTest, LatchClickTogglesOnlyRowsWithSubitems)
{
	SelectionCounter list;
	auto rows = Fill(&list, 2, 1);
	Row lone;
	list.AddItem(&lone);
	const float latch = BOutlineListView::LATCH_WIDTH;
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
	list.MouseDown(BPoint(1, 65));
	EXPECT_EQ(list.CurrentSelection(), 3) << "a row without subitems has no latch";

	const char left = B_LEFT_ARROW, right = B_RIGHT_ARROW;
	list.Select(1);
	list.KeyDown(&left, 1);
	EXPECT_EQ(list.CurrentSelection(), 0) << "left on a leaf steps up to its superitem";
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
	auto rows = Fill(&list, 100, 9, &drawn);
	list.Collapse(rows[0].get());

	list.Draw(BRect(0, 0, 199, 99));
	ASSERT_EQ(drawn.size(), 5u) << "five rows of 20 fill 100 pixels";
	EXPECT_EQ(drawn[0], rows[0].get());
	EXPECT_EQ(drawn[1], rows[10].get()) << "the collapsed group's rows are skipped";
	EXPECT_EQ(drawn[2], rows[11].get());
	EXPECT_EQ(rows[0]->lastFrame, BRect(BOutlineListView::LATCH_WIDTH, 0, 199, 19));
	EXPECT_EQ(rows[11]->lastFrame, BRect(2 * BOutlineListView::LATCH_WIDTH, 40, 199, 59));

	// A strip far down draws the rows it crosses and nothing else.
	drawn.clear();
	list.Draw(BRect(0, 5010, 199, 5035));
	ASSERT_EQ(drawn.size(), 2u);
	EXPECT_EQ(drawn[0], list.ItemAt(250));
	EXPECT_EQ(drawn[1], list.ItemAt(251));
	list.MakeEmpty();
}

TEST_F(ListViewTest, SelectionMessageIsKeptAndReplaced)
{
	BListView list(BRect(0, 0, 99, 99), "plain");
	EXPECT_EQ(list.SelectionCommand(), 0u);
	list.SetSelectionMessage(new BMessage('csel'));
	EXPECT_EQ(list.SelectionCommand(), uint32('csel'));
	list.SetSelectionMessage(new BMessage('next'));
	EXPECT_EQ(list.SelectionMessage()->what, uint32('next'));
	list.SetSelectionMessage(nullptr);
	EXPECT_EQ(list.SelectionMessage(), nullptr);
}

}
