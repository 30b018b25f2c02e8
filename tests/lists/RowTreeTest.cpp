// The row index against a plain model: a vector of rows whose visibility is
// worked out from scratch after every change.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "platform/interface/BListItem.h"
#include "platform/interface/RowTree.h"

namespace {

class TestRow : public BListItem {
public:
	TestRow(uint32 level, bool expanded, float height) : BListItem(level, expanded)
	{
		SetHeight(height);
	}
	void DrawItem(BView*, BRect, bool) override {}
};

// The rows stand in outline order and are not owned here. Nothing is cached: each question is
// answered from the levels and expanded flags as they are now, so the model cannot go stale the
// way an index can.
struct Model {
	std::vector<BListItem*> rows;

	std::vector<bool> Shown() const
	{
		// A row is shown when its superitem is shown and expanded.
		std::vector<bool> shown(rows.size());
		// Holds the indices of the rows that enclose the current one, with levels strictly rising.
		// For levels 0, 1, 2, 1 the fourth row pops the rows of level 2 and 1 and finds the row of
		// level 0 on top.
		std::vector<size_t> chain;
		for (size_t i = 0; i < rows.size(); i++) {
			while (!chain.empty() && rows[chain.back()]->OutlineLevel() >= rows[i]->OutlineLevel())
				chain.pop_back();
			shown[i] = chain.empty() || (shown[chain.back()] && rows[chain.back()]->IsExpanded());
			chain.push_back(i);
		}
		return shown;
	}
	// Gives the index one past the last row below row i. Levels 0, 1, 2, 0 give 3 for row 0 and 2
	// for row 1's neighbour at index 1 only if no deeper row followed; here that row also ends at
	// 3.
	int32 SubtreeEnd(size_t i) const
	{
		size_t end = i + 1;
		while (end < rows.size() && rows[end]->OutlineLevel() > rows[i]->OutlineLevel())
			end++;
		return static_cast<int32>(end);
	}
	int32 Superitem(size_t i) const
	{
		if (rows[i]->OutlineLevel() == 0)
			return -1;
		// The test decrements before the body runs, so j goes from i - 1 down to 0 and the
		// unsigned index never wraps inside the loop.
		for (size_t j = i; j-- > 0;) {
			if (rows[j]->OutlineLevel() < rows[i]->OutlineLevel())
				return static_cast<int32>(j);
		}
		return -1;
	}
};

// A failed ASSERT leaves only this function, which is why the callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop as well.
void ExpectSame(const RowTree& tree, const Model& model)
{
	const std::vector<bool> shown = model.Shown();
	ASSERT_EQ(tree.CountRows(), static_cast<int32>(model.rows.size()));
	std::vector<BListItem*> visible;
	std::vector<double> tops;
	// The heights used are whole numbers, so the sums are exact and can be compared with plain
	// equality.
	double height = 0;
	for (size_t i = 0; i < model.rows.size(); i++) {
		BListItem* row = model.rows[i];
		ASSERT_EQ(tree.RowAt(i), row) << i;
		ASSERT_EQ(tree.IndexOf(row), static_cast<int32>(i));
		ASSERT_EQ(tree.LevelAt(i), row->OutlineLevel());
		ASSERT_EQ(tree.SubtreeEnd(i), model.SubtreeEnd(i)) << i;
		ASSERT_EQ(tree.Superitem(i), model.Superitem(i)) << i;
		ASSERT_EQ(tree.IsVisible(i), shown[i]) << i;
		if (shown[i]) {
			ASSERT_EQ(tree.VisibleIndexAt(i), static_cast<int32>(visible.size()));
			ASSERT_EQ(tree.VisibleIndexOf(row), static_cast<int32>(visible.size()));
			visible.push_back(row);
			tops.push_back(height);
			height += row->Height();
		} else {
			ASSERT_EQ(tree.VisibleIndexOf(row), -1);
		}
	}
	ASSERT_EQ(tree.CountVisible(), static_cast<int32>(visible.size()));
	ASSERT_EQ(tree.VisibleHeight(), height);
	for (size_t v = 0; v < visible.size(); v++) {
		ASSERT_EQ(tree.VisibleRowAt(v), visible[v]);
		ASSERT_EQ(tree.VisibleTop(v), tops[v]);
		ASSERT_EQ(tree.VisibleIndexAtOffset(tops[v]), static_cast<int32>(v));
		// A row covers its top edge up to, but not including, its bottom edge. Half a unit above
		// the bottom must still find the same row.
		ASSERT_EQ(tree.VisibleIndexAtOffset(tops[v] + visible[v]->Height() - 0.5), static_cast<int32>(v));
		ASSERT_EQ(tree.IndexOf(tree.RowAt(tree.IndexAtVisible(v))), tree.IndexAtVisible(v));
	}
	size_t walked = 0;
	tree.ForEachVisible(0, [&](BListItem* row, int32 index, int32 visibleIndex, float rowHeight) {
		EXPECT_EQ(row, visible[walked]);
		EXPECT_EQ(tree.RowAt(index), row);
		EXPECT_EQ(visibleIndex, static_cast<int32>(walked));
		EXPECT_EQ(rowHeight, row->Height());
		walked++;
		return true;
	});
	ASSERT_EQ(walked, visible.size());
	// From the middle on, and stopped by the visitor after three rows.
	walked = visible.size() / 2;
	tree.ForEachVisible(walked, [&](BListItem* row, int32, int32 visibleIndex, float) {
		EXPECT_EQ(row, visible[walked]);
		EXPECT_EQ(visibleIndex, static_cast<int32>(walked));
		// True asks for more rows. With ten visible rows the walk starts at 5, sees 5, 6 and 7,
		// and ends when the counter reaches 8.
		return ++walked < visible.size() / 2 + 3;
	});
	// The minimum covers short lists: with four visible rows the walk starts at 2 and runs out at
	// 4, before the limit of 5.
	ASSERT_EQ(walked, std::min(visible.size(), visible.size() / 2 + 3));
	ASSERT_EQ(tree.RowAt(-1), nullptr);
	ASSERT_EQ(tree.RowAt(tree.CountRows()), nullptr);
	ASSERT_EQ(tree.VisibleRowAt(tree.CountVisible()), nullptr);
	ASSERT_EQ(tree.VisibleIndexAtOffset(height), -1);
	ASSERT_EQ(tree.VisibleIndexAtOffset(-1), -1);
}

// Grows to several levels of inner nodes, shrinks to nothing and grows again,
// with rows at four outline levels inserted (one by one, and in runs of up to
// two leaves, most of one level, some mixed), removed, expanded and collapsed
// at random places.
TEST(RowTree, MatchesModelUnderRandomOperations)
{
	std::mt19937 random(20261221);
	std::vector<std::unique_ptr<TestRow>> owned;
	RowTree tree;
	Model model;
	auto pick = [&](size_t bound) { return std::uniform_int_distribution<size_t>(0, bound)(random); };
	// Phases: grow (mostly inserts), churn, shrink to empty, grow again.
	const struct { int steps; int insertShare; int checkEvery; } phases[] = {
		{9000, 85, 3000}, {3000, 40, 1000}, {12000, 5, 3000}, {600, 70, 50}};
	for (const auto& phase : phases) {
		for (int step = 1; step <= phase.steps; step++) {
			const int action = static_cast<int>(pick(99));
			if ((action < phase.insertShare || model.rows.empty()) && pick(3) == 0) {
				const size_t count = 1 + pick(2 * RowTree::CAPACITY);
				const uint32 level = uint32(pick(3));
				const bool mixed = pick(4) == 0;
				std::vector<BListItem*> run;
				for (size_t i = 0; i < count; i++) {
					owned.push_back(std::make_unique<TestRow>(mixed ? uint32(pick(3)) : level,
						pick(2) == 0, 10 + pick(10)));
					run.push_back(owned.back().get());
				}
				const size_t at = pick(model.rows.size());
				ASSERT_TRUE(tree.InsertRun(run.data(), int32(count), at));
				model.rows.insert(model.rows.begin() + at, run.begin(), run.end());
			} else if (action < phase.insertShare || model.rows.empty()) {
				owned.push_back(std::make_unique<TestRow>(pick(3), pick(2) == 0, 10 + pick(10)));
				const size_t at = pick(model.rows.size());
				ASSERT_TRUE(tree.Insert(owned.back().get(), at));
				model.rows.insert(model.rows.begin() + at, owned.back().get());
			} else if (action < phase.insertShare + (100 - phase.insertShare) / 2) {
				const size_t at = pick(model.rows.size() - 1);
				ASSERT_EQ(tree.Remove(at), model.rows[at]);
				ASSERT_EQ(tree.IndexOf(model.rows[at]), -1);
				model.rows.erase(model.rows.begin() + at);
			} else {
				const size_t at = pick(model.rows.size() - 1);
				model.rows[at]->SetExpanded(!model.rows[at]->IsExpanded());
				tree.RefreshSubtree(at);
			}
			if (step % phase.checkEvery == 0 || model.rows.size() < 3) {
				ASSERT_NO_FATAL_FAILURE(ExpectSame(tree, model)) << "step " << step;
			}
		}
		ASSERT_NO_FATAL_FAILURE(ExpectSame(tree, model));
	}
}

TEST(RowTree, RefusesBadInsertsAndForeignRows)
{
	TestRow a(0, true, 17), b(0, true, 17), c(0, true, 17);
	RowTree tree;
	RowTree other;
	EXPECT_FALSE(tree.Insert(nullptr, 0));
	EXPECT_FALSE(tree.Insert(&a, 1));
	EXPECT_FALSE(tree.Insert(&a, -1));
	ASSERT_TRUE(tree.Insert(&a, 0));
	EXPECT_FALSE(tree.Insert(&a, 0));
	EXPECT_FALSE(other.Insert(&a, 0));
	ASSERT_TRUE(other.Insert(&b, 0));
	EXPECT_EQ(tree.IndexOf(&b), -1);
	EXPECT_EQ(tree.IndexOf(&c), -1);
	EXPECT_EQ(tree.Remove(1), nullptr);
	// A run with a row of a list in it, or out of range, inserts none.
	BListItem* run[] = {&c, &b};
	EXPECT_FALSE(tree.InsertRun(run, 2, 0));
	EXPECT_FALSE(tree.InsertRun(run, 1, 2));
	EXPECT_EQ(tree.CountRows(), 1);
	EXPECT_EQ(tree.IndexOf(&c), -1);
	tree.Clear();
	EXPECT_EQ(tree.IndexOf(&a), -1);
	EXPECT_TRUE(tree.Insert(&a, 0));
}

// A flat index (the plain list) shows every row whatever its level says.
TEST(RowTree, FlatIndexShowsEveryRow)
{
	TestRow top(0, false, 17), under(1, true, 17), deeper(2, false, 17);
	RowTree tree(true);
	tree.Insert(&top, 0);
	tree.Insert(&under, 1);
	tree.Insert(&deeper, 2);
	EXPECT_EQ(tree.CountVisible(), 3);
	EXPECT_EQ(tree.VisibleRowAt(2), &deeper);
	// Without an outline no row encloses another: the subtree of row 0 ends at 1, where the levels
	// alone would give 3.
	EXPECT_EQ(tree.SubtreeEnd(0), 1);
}

// Removing a row hands its subitems to its own superitem: under a collapsed
// row they stay hidden, at the top they show.
TEST(RowTree, RemovedRowLeavesItsSubitemsToItsSuperitem)
{
	TestRow group(0, false, 17), middle(1, true, 17), leaf(2, true, 17);
	RowTree tree;
	tree.Insert(&group, 0);
	tree.Insert(&middle, 1);
	tree.Insert(&leaf, 2);
	EXPECT_EQ(tree.CountVisible(), 1);
	EXPECT_EQ(tree.Remove(1), &middle);
	// The leaf has level 2 and the group level 0. The superitem is the nearest earlier row of a
	// lower level, so a gap in the levels does no harm.
	EXPECT_EQ(tree.Superitem(1), 0);
	EXPECT_EQ(tree.CountVisible(), 1);
	EXPECT_EQ(tree.Remove(0), &group);
	EXPECT_EQ(tree.CountVisible(), 1);
	EXPECT_EQ(tree.VisibleRowAt(0), &leaf);
}

}
