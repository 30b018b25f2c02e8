// The outline list at a million rows: filling 1,000 collapsed groups with
// 1,000 rows each at their sorted places, expanding and collapsing them all
// the way the pages do (row by row), painting one screenful, the bytes the
// row index needs per row, and a paint of a million rows under collapsed
// groups beside a paint of a hundred rows. Run it from a Release build:
//   cmake --build build --target bench_lists && build/benchmarks/lists/bench_lists
#include <QApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "platform/app/BApplication.h"
#include "platform/interface/BOutlineListView.h"
#include "platform/interface/BScrollView.h"
#include "platform/interface/BView.h"
#include "platform/interface/BWindow.h"

namespace {

constexpr int32 GROUPS = 1000;
constexpr int32 PER_GROUP = 1000;
constexpr float ROW_HEIGHT = 17;

// A row as the findings list draws one: background, a line of text.
class BenchRow : public BListItem {
public:
	BenchRow(uint32 level, int32 key) : BListItem(level, true), mKey(key) {}
	int32 Key() const { return mKey; }
	int32 count = 0;   // rows under a group
	void Update(BView*, const BFont*) override { SetHeight(ROW_HEIGHT); }
	void DrawItem(BView* owner, BRect frame, bool) override
	{
		const rgb_color background = OutlineLevel() == 0
			? rgb_color{245, 245, 245, 255} : rgb_color{255, 255, 255, 255};
		owner->SetLowColor(background);
		owner->FillRect(frame, B_SOLID_LOW);
		char text[48];
		snprintf(text, sizeof(text), "%s %ld", OutlineLevel() == 0 ? "type" : "/path/to/file",
			static_cast<long>(mKey));
		owner->SetHighColor(0, 0, 0);
		owner->DrawString(text, BPoint(frame.left + 24, frame.bottom - 4));
	}

private:
	int32 mKey;
};

class BenchList : public BOutlineListView {
public:
	explicit BenchList(BRect frame)
		: BOutlineListView(frame, "bench", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES)
	{
	}
	size_t IndexBytes() const { return mRows.MemoryUsage(); }
};

double Seconds(std::chrono::steady_clock::time_point since)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The insertions of a fill, to be replayed on a second list: the list's own
// cost without the caller's search.
struct Insertion {
	int32 index;
	uint32 level;
};
std::vector<Insertion> GInsertions;

void RecordedAdd(BenchList* list, BListItem* row, int32 index)
{
	GInsertions.push_back({index, row->OutlineLevel()});
	list->AddItem(row, index);
}

double Replay(BenchList* list)
{
	const auto start = std::chrono::steady_clock::now();
	for (const Insertion& insertion : GInsertions) {
		BenchRow* row = new BenchRow(insertion.level, 0);
		list->AddItem(row, insertion.index);
		if (insertion.level == 0)
			list->Collapse(row);
	}
	return Seconds(start);
}

// Files a row under its group at its sorted place, as a caller does: the
// groups in a map of their own, the place in the group by binary search.
void AddSorted(BenchList* list, std::map<int32, BenchRow*>* groups, int32 group, int32 key)
{
	auto found = groups->lower_bound(group);
	BenchRow* top;
	if (found == groups->end() || found->first != group) {
		const int32 at = found == groups->end() ? list->FullListCountItems()
			: list->FullListIndexOf(found->second);
		top = new BenchRow(0, group);
		RecordedAdd(list, top, at);
		list->Collapse(top);
		groups->emplace_hint(found, group, top);
	} else {
		top = found->second;
	}
	const int32 first = list->FullListIndexOf(top) + 1;
	int32 low = 0;
	int32 high = top->count++;
	while (low < high) {
		const int32 middle = low + (high - low) / 2;
		if (static_cast<BenchRow*>(list->FullListItemAt(first + middle))->Key() < key)
			low = middle + 1;
		else
			high = middle;
	}
	RecordedAdd(list, new BenchRow(1, key), first + low);
}

void EmptyList(BenchList* list)
{
	for (int32 index = list->FullListCountItems() - 1; index >= 0; index--)
		delete list->RemoveItem(index);
}

// The time of one paint of the list's window, over screenfuls at places
// spread across the list.
double PaintTime(BWindow* window, BenchList* list)
{
	QWidget* widget = list->NativeWidget();
	if (widget == nullptr)
		return -1;
	QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
	constexpr int PAINTS = 200;
	window->Lock();
	const float height = list->Bounds().Height();
	const float range = std::max(0.0f, list->CountItems() * ROW_HEIGHT - height);
	window->Unlock();
	const auto start = std::chrono::steady_clock::now();
	for (int pass = 0; pass < PAINTS; pass++) {
		window->Lock();
		list->ScrollTo(0, std::floor(range * pass / PAINTS));
		window->Unlock();
		widget->render(&image);
	}
	return Seconds(start) / PAINTS;
}

// A list of its own window: groups of rows, each group collapsed or not.
struct GroupedList {
	BWindow* window;
	BenchList* list;

	GroupedList(int32 groups, int32 perGroup, bool collapsed)
	{
		window = new BWindow(BRect(100, 100, 739, 579), "bench", B_TITLED_WINDOW, 0);
		list = new BenchList(BRect(0, 0, 625, 465));
		window->AddChild(new BScrollView("", list, B_FOLLOW_ALL_SIDES, 0, false, true));
		window->Lock();
		for (int32 group = 0; group < groups; group++) {
			BenchRow* top = new BenchRow(0, group);
			list->AddItem(top);
			if (collapsed)
				list->Collapse(top);
			for (int32 row = 0; row < perGroup; row++)
				list->AddItem(new BenchRow(1, row));
		}
		window->Unlock();
		window->Show();
	}
	~GroupedList()
	{
		window->Lock();
		EmptyList(list);
		window->Quit();
	}
};

// Paints of lists that show the same rows: a million rows under collapsed
// groups cost what a hundred rows cost.
void PaintCollapsed(QApplication& qt)
{
	struct Case {
		const char* name;
		int32 groups;
		int32 perGroup;
		bool collapsed;
	};
	const Case cases[] = {
		{"11 collapsed groups of 90,909 rows (1,000,010 rows, the view not filled)", 11, 90909, true},
		{"11 collapsed groups of 9 rows (110 rows)", 11, 9, true},
		{"1,000 collapsed groups of 1,000 rows (1,001,000 rows)", 1000, 1000, true},
		{"100 rows in 10 open groups", 10, 9, false},
	};
	double times[4];
	for (int c = 0; c < 4; c++) {
		GroupedList grouped(cases[c].groups, cases[c].perGroup, cases[c].collapsed);
		qt.processEvents();
		times[c] = PaintTime(grouped.window, grouped.list);
	}
	for (int c = 0; c < 4; c++)
		printf("paint, %s: %.3f ms\n", cases[c].name, times[c] * 1000);
	printf("paint of a million collapsed rows against a hundred: %.2f x (views not filled), "
		"%.2f x (views filled) (goal: about 1 x)\n", times[0] / times[1], times[2] / times[3]);
}

}

int main(int argc, char** argv)
{
	QApplication qt(argc, argv);
	BWindow* window = new BWindow(BRect(100, 100, 739, 579), "bench", B_TITLED_WINDOW, 0);
	BenchList* list = new BenchList(BRect(0, 0, 625, 465));
	window->AddChild(new BScrollView("", list, B_FOLLOW_ALL_SIDES, 0, false, true));

	std::vector<std::pair<int32, int32>> findings;
	findings.reserve(GROUPS * PER_GROUP);
	std::mt19937 random(4);
	for (int32 group = 0; group < GROUPS; group++) {
		for (int32 row = 0; row < PER_GROUP; row++)
			findings.emplace_back(group * 7919 % 100003, static_cast<int32>(random()));
	}
	std::shuffle(findings.begin(), findings.end(), random);

	window->Lock();
	std::map<int32, BenchRow*> groups;
	GInsertions.reserve(findings.size() + GROUPS);
	auto start = std::chrono::steady_clock::now();
	for (const auto& finding : findings)
		AddSorted(list, &groups, finding.first, finding.second);
	const double fill = Seconds(start);
	const int32 rows = list->FullListCountItems();
	BenchList* replayed = new BenchList(BRect(0, 0, 625, 465));
	const double replay = Replay(replayed);
	EmptyList(replayed);
	delete replayed;

	// Group by group, as the findings list does, and row by row through the
	// full list, as the registered types page does.
	start = std::chrono::steady_clock::now();
	for (const auto& group : groups)
		list->Expand(group.second);
	const double expandGroups = Seconds(start);
	const int32 shown = list->CountItems();
	start = std::chrono::steady_clock::now();
	for (const auto& group : groups)
		list->Collapse(group.second);
	const double collapseGroups = Seconds(start);

	auto walk = [&](bool expand) {
		const auto since = std::chrono::steady_clock::now();
		for (int32 index = 0; BListItem* row = list->FullListItemAt(index); index++) {
			if (row->OutlineLevel() != 0)
				continue;
			if (expand)
				list->Expand(row);
			else
				list->Collapse(row);
		}
		return Seconds(since);
	};
	const double expandRows = walk(true);
	const double collapseRows = walk(false);
	walk(true);
	window->Unlock();

	window->Show();
	qt.processEvents();
	const double paint = PaintTime(window, list);

	printf("rows: %ld in %ld groups (%ld shown when expanded)\n", static_cast<long>(rows),
		static_cast<long>(groups.size()), static_cast<long>(shown));
	printf("insert at sorted places: %.3f s (goal: under 2 s); with the caller's binary search "
		"through the rows: %.3f s\n", replay, fill);
	printf("expand all: %.1f ms group by group, %.1f ms walking the full list (goal: under 100 ms)\n",
		expandGroups * 1000, expandRows * 1000);
	printf("collapse all: %.1f ms group by group, %.1f ms walking the full list\n",
		collapseGroups * 1000, collapseRows * 1000);
	if (paint >= 0)
		printf("paint one screenful: %.2f ms (goal: under 5 ms)\n", paint * 1000);
	else
		printf("paint one screenful: no widget to paint (the window is not shown)\n");
	printf("row index: %.1f bytes per row (goal: at most 64)\n",
		static_cast<double>(list->IndexBytes()) / rows);

	window->Lock();
	EmptyList(list);
	window->Quit();

	PaintCollapsed(qt);
	return 0;
}
