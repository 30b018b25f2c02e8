// The findings rows and list: filing against a plain model of the list's
// rules, the info texts, the icons and their sharing, drawing, the menu.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/Constants.h"
#include "findings/CListItem.h"
#include "findings/CListView.h"
#include "platform/app/BApplication.h"
#include "platform/app/BMessage.h"
#include "platform/interface/BBitmap.h"
#include "platform/interface/BMenuItem.h"
#include "platform/interface/BOutlineListView.h"
#include "platform/interface/BPopUpMenu.h"
#include "platform/interface/BTextView.h"
#include "platform/interface/BView.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/TypeEditorWindow.h"
#include "platform/interface/ViewRender.h"
#include "platform/storage/BMimeType.h"
#include "tests/common/PopUpChoice.h"
#include "tests/common/RowPicture.h"
#include "tests/common/ScaleTwo.h"

// The row a press armed for a drag, which the list keeps to itself.
class CListViewProbe {
public:
	// Gives back a bare pointer into the list, nullptr when no row is armed. The tests compare it
	// with ItemAt() and do not follow it, so a row that has gone meanwhile does no harm.
	static const CListItem* DragItem(const CListView* list) { return list->mDragItem; }
};

namespace {

class AppEnvironment : public ::testing::Environment {
public:
	// Google Test runs this once before the first test. The two variables are set before the
	// application object is built, so that whatever it looks up under the home folder lands in the
	// temporary one and the user's own settings stay out of the results.
	void SetUp() override
	{
		mHome.reset(new QTemporaryDir);
		setenv("HOME", mHome->path().toLocal8Bit().constData(), 1);
		setenv("XDG_CONFIG_HOME", mHome->filePath(".config").toLocal8Bit().constData(), 1);
		mApp = new BApplication("application/x-vnd.korvath.typewarden-findings-test");
	}
	void TearDown() override
	{
		// The application goes before the folder: resetting mHome deletes the directory from the
		// disk, and the application may still use its home while it shuts down.
		delete mApp;
		mHome.reset();
	}

private:
	std::unique_ptr<QTemporaryDir> mHome;
	BApplication* mApp = nullptr;
};

::testing::Environment* const gEnvironment =
	::testing::AddGlobalTestEnvironment(new AppEnvironment);

// The list's rules, walked the slow way: the reference for AddListItem.
struct ModelRow {
	// 0 for a group row, 1 for a finding under it. A group's findings are the run of level 1 rows
	// that follows it directly, so position alone says which group a row belongs to.
	uint32 level;
	std::string text;
	int kind;
	// Counts the findings of a group. It stays 0 in a level 1 row, which is why ExpectSameRows()
	// compares it for groups alone.
	uint32 count;
};

// Does in one linear pass what the list must come to by any quicker way: find the group or make
// it, count the finding, then place the row inside the group. Both orders are strcmp(), so bytes
// decide and "Z" sorts before "a".
void ModelAdd(std::vector<ModelRow>& rows, int kind, const std::string& type,
	const std::string& path)
{
	size_t group = 0;
	// Stops at the first group whose name is not smaller than the type, stepping over level 1
	// rows. With the groups "a" and "c", a finding of type "b" stops at "c" and its group is
	// inserted before it. When no such group exists, the index ends at rows.size().
	while (group < rows.size()
		&& !(rows[group].level == 0 && std::strcmp(rows[group].text.c_str(), type.c_str()) >= 0))
		group++;
	// The size test has to come first, as there is no row to read at rows.size(). A new group
	// starts with a count of 0, and the increment below makes it 1.
	if (group == rows.size() || rows[group].text != type)
		rows.insert(rows.begin() + group, ModelRow{0, type, CListItem::eMimeType, 0});
	rows[group].count++;
	size_t place = group + 1;
	// The comparison is strict, so the walk stops at an equal path and the new row goes in before
	// it. Adding "/b" to "/a", "/b" gives "/a", new "/b", old "/b": of equal paths the newest
	// stands first.
	while (place < rows.size() && rows[place].level == 1
		&& std::strcmp(path.c_str(), rows[place].text.c_str()) > 0)
		place++;
	rows.insert(rows.begin() + place, ModelRow{1, path, kind, 0});
}

// Walks the full list, collapsed rows included, so it can be called whatever is expanded. An
// ASSERT that fails here leaves this function but not the calling test, which goes on with its
// next step.
void ExpectSameRows(CListView& list, const std::vector<ModelRow>& model)
{
	// Must hold before the loop, which uses the model's size to index the list's rows.
	ASSERT_EQ(list.FullListCountItems(), int32(model.size()));
	int32 groups = 0;
	for (size_t i = 0; i < model.size(); i++) {
		SCOPED_TRACE(i);
		CListItem* row = list.FullListItemAt(int32(i));
		ASSERT_NE(row, nullptr);
		EXPECT_EQ(row->OutlineLevel(), model[i].level);
		EXPECT_EQ(row->Text(), model[i].text);
		EXPECT_EQ(int(row->mType), model[i].kind);
		if (model[i].level == 0) {
			// Counted from the model, so that TypeCount() is checked against the groups that
			// should exist and not against the list's own rows.
			groups++;
			EXPECT_EQ(row->mCount, model[i].count);
		}
	}
	EXPECT_EQ(list.TypeCount(), groups);
}

BRect ListFrame()
{
	// A BRect includes its right and bottom edges, so this is 400 by 300 pixels.
	return BRect(0, 0, 399, 299);
}

}

TEST(FindingsList, FilesLikeTheWalkingRuleForEveryOrderOfFindings)
{
	// Chosen for the ordering: names that differ in case alone, one that is the beginning of
	// another ("image/jpeg" and "image/jpeg2"), and "<", which sorts after digits but before
	// letters.
	const char* types[] = {"image/jpeg", "image/JPEG", "<file type missing>", "a", "zz/top",
		"application/x-vnd.Foo", "Z", "image/jpeg2"};
	// "/a" stands here twice, so equal paths in one group come up often and the newest-first rule
	// is put to work.
	const char* paths[] = {"/b", "/a", "/a/b", "/B", "/c d", "/a", "/zz", "/"};
	// With a fixed seed the standard's mt19937 gives the same numbers in each run, so a failure
	// can be repeated.
	std::mt19937 random(7);
	CListView list(ListFrame(), nullptr);
	std::vector<ModelRow> model;
	for (int i = 0; i < 1500; i++) {
		int kind = 1 + int(random() % 3);
		std::string type = types[random() % 8];
		std::string path = paths[random() % 8];
		// Both strings die at the end of this pass, so the later comparisons can hold only if the
		// rows keep copies of their own.
		list.AddListItem(CListItem::eType(kind), type.c_str(), path.c_str(), nullptr);
		ModelAdd(model, kind, type, path);
		// Compares after 1, 301, 601, 901, 1201 and 1500 findings, so that an early mistake shows
		// near the place where it was made without a full walk for each finding.
		if (i % 300 == 0 || i == 1499)
			ExpectSameRows(list, model);
	}
	// New groups start collapsed: only the group rows are shown.
	EXPECT_EQ(list.CountItems(), list.TypeCount());
	list.ExpandAll();
	EXPECT_EQ(list.CountItems(), list.FullListCountItems());
	list.CollapseAll();
	EXPECT_EQ(list.CountItems(), list.TypeCount());

	// Emptying has to reset the count of groups and whatever the list remembers about places. The
	// finding added next must make a new group and bring the count to 1, not continue from the old
	// one.
	list.Empty();
	EXPECT_EQ(list.FullListCountItems(), 0);
	EXPECT_EQ(list.TypeCount(), 0);
	list.AddListItem(CListItem::eFile, "a/b", "/x", nullptr);
	EXPECT_EQ(list.TypeCount(), 1);
}

// Findings that come folder by folder (runs of rising or falling paths, as a
// walk gives them), filed one by one and in batches of every size: the rows
// are those of the walking rule either way.
TEST(FindingsList, BatchesAndWalkOrderFileLikeTheWalkingRule)
{
	const char* types[] = {"image/jpeg", "image/JPEG", "<file type missing>", "text/x-b"};
	std::mt19937 random(11);
	// A deque leaves its elements where they are when it grows at the end. The findings hold
	// c_str() pointers into these strings; in a vector, a reallocation would move the short ones
	// and leave those pointers dangling.
	std::deque<std::string> paths;
	std::vector<CListView::Finding> findings;
	for (int run = 0; run < 200; run++) {
		const std::string folder = "/f" + std::to_string(random() % 40) + "/";
		const bool rising = random() % 2 == 0;
		const int length = 1 + int(random() % 40);
		const int from = int(random() % 100);
		for (int i = 0; i < length; i++) {
			// A falling run may go below zero: from 2, the names are 2, 1, 0, -1 and so on. Byte
			// order is not number order either, as "10" sorts before "9", so a rising run is not
			// simply a run of appends.
			const int name = rising ? from + i : from - i;
			// Now and then a finding again, of another kind.
			const int kind = 1 + int(random() % 3);
			// A number divisible by 7 is replaced by the run's first one. Rising from 10 gives 10,
			// 11, 12, 13, 10, 15, which repeats a path and jumps back in the middle of the run.
			paths.push_back(folder + std::to_string(name % 7 == 0 ? from : name));
			findings.push_back({CListItem::eType(kind), types[random() % 4],
				paths.back().c_str(), nullptr});
		}
	}
	// One model serves both lists below: filing singly and filing in batches must end in the same
	// rows, including the order of equal paths.
	std::vector<ModelRow> model;
	for (const CListView::Finding& finding : findings)
		ModelAdd(model, finding.type, finding.mimeType, finding.path);

	CListView oneByOne(ListFrame(), nullptr);
	for (const CListView::Finding& finding : findings) {
		oneByOne.AddListItem(finding.type, finding.mimeType, finding.path, finding.icon);
	}
	ExpectSameRows(oneByOne, model);

	CListView batched(ListFrame(), nullptr);
	for (size_t at = 0; at < findings.size();) {
		// The size runs from 0 to 299, cut to what is left. A batch of 0 is meant to occur: it
		// must change nothing, and the loop simply draws again.
		const size_t size = std::min(findings.size() - at, size_t(random() % 300));
		// The vector passed is a temporary, but its pointers lead into paths, which outlives both
		// lists.
		batched.AddListItems(std::vector<CListView::Finding>(findings.begin() + at,
			findings.begin() + at + size));
		at += size;
	}
	ExpectSameRows(batched, model);
	EXPECT_EQ(batched.CountItems(), batched.TypeCount());
}

// A large list is emptied at once and its rows freed later, on another
// thread or by the next emptying; nothing is left over when it goes itself.
TEST(FindingsList, ALargeListIsEmptiedAtOnceAndFilledAgain)
{
	CListView list(ListFrame(), nullptr);
	// Round 0 leaves its rows to the next emptying, round 1 has another thread free them and joins
	// it before the list is used again, and round 2 leaves them for the list's destructor.
	for (int round = 0; round < 3; round++) {
		// These strings end with the round while rows already emptied may still wait to be freed,
		// so freeing a row must not need the text it was filed from.
		std::deque<std::string> paths;
		std::vector<CListView::Finding> findings;
		for (int i = 0; i < 30000; i++) {
			paths.push_back("/f" + std::to_string(i));
			findings.push_back({CListItem::eFile, i % 2 == 0 ? "a/b" : "a/c", paths.back().c_str(),
				nullptr});
		}
		list.AddListItems(findings);
		// 30000 findings plus the two group rows, "a/b" and "a/c".
		ASSERT_EQ(list.FullListCountItems(), 30002);
		// Gives Empty() a selection to drop. Without it the check for -1 below would hold even if
		// the selection were left pointing at a row that is gone.
		list.Select(0);
		list.Empty();
		EXPECT_EQ(list.FullListCountItems(), 0);
		EXPECT_EQ(list.CurrentSelection(), -1);
		EXPECT_EQ(list.TypeCount(), 0);
		// The old rows go on the next run's worker, or with the next emptying.
		if (round == 1)
			std::thread([&list] { list.FreeEmptiedRows(); }).join();
	}
	list.AddListItem(CListItem::eFile, "a/b", "/last", nullptr);
	EXPECT_EQ(list.FullListCountItems(), 2);
}

// A screen reader hears what the row shows: no raw control character, and
// the group's count.
TEST(FindingsList, RowsTellScreenReadersWhatTheyShow)
{
	CListView list(ListFrame(), nullptr);
	// The hex escape ends at "[", which is no hex digit, so the bytes are ESC, "[1m" and BEL (7).
	// In the spoken text they appear as \x1B and \x07, written out in visible characters.
	list.AddListItem(CListItem::eFile, "text/x\x1b[1m\a", "/a\nb", nullptr);
	list.AddListItem(CListItem::eFile, "text/x\x1b[1m\a", "/c", nullptr);
	ASSERT_EQ(list.FullListCountItems(), 3);
	EXPECT_STREQ(list.FullListItemAt(0)->AccessibleText().String(), "text/x\\x1B[1m\\x07 (2)");
	// A finding's row has no count after its text. "/a\nb" is row 1 because it sorts before "/c".
	EXPECT_STREQ(list.FullListItemAt(1)->AccessibleText().String(), "/a\\x0Ab");
}

TEST(FindingsList, GroupsAndRowsInByteOrder)
{
	CListView list(ListFrame(), nullptr);
	list.AddListItem(CListItem::eFile, "image/jpeg", "/home/b", nullptr);
	ASSERT_EQ(list.FullListCountItems(), 2);
	EXPECT_FALSE(list.FullListItemAt(0)->IsExpanded());
	EXPECT_EQ(list.FullListItemAt(0)->mCount, 1u);
	EXPECT_EQ(list.TypeCount(), 1);

	list.AddListItem(CListItem::eFile, "image/jpeg", "/home/a", nullptr);
	list.AddListItem(CListItem::eApplSignature, "image/jpeg", "/home/a", nullptr);
	list.AddListItem(CListItem::eFile, "image/JPEG", "/x", nullptr);
	list.AddListItem(CListItem::eFile, "zzz/last", "/y", nullptr);
	list.AddListItem(CListItem::eFile, "0first", "/z", nullptr);

	// Shows the byte order at work: "0" (0x30) comes before letters, and "image/JPEG" before
	// "image/jpeg" because "J" is 0x4A and "j" is 0x6A.
	const char* expected[] = {"0first", "/z", "image/JPEG", "/x", "image/jpeg", "/home/a",
		"/home/a", "/home/b", "zzz/last", "/y"};
	ASSERT_EQ(list.FullListCountItems(), 10);
	for (int32 i = 0; i < 10; i++)
		EXPECT_STREQ(list.FullListItemAt(i)->Text(), expected[i]) << i;
	// The newer of two equal rows comes first.
	EXPECT_EQ(list.FullListItemAt(5)->mType, CListItem::eApplSignature);
	// "/home/b" and twice "/home/a": an equal path is counted again, not merged with the first.
	EXPECT_EQ(list.FullListItemAt(4)->mCount, 3u);
	EXPECT_EQ(list.TypeCount(), 4);
}

TEST(FindingsList, InfoTextOfEveryKind)
{
	// The kind picks the wording, and for group rows the text does too: the two names in angle
	// brackets have sentences of their own, and a name with control characters is told apart from
	// one that is merely illegal. The double spaces are part of the expected text.
	struct Case {
		CListItem::eType kind;
		const char* text;
		const char* info;
	} cases[] = {
		{CListItem::eMimeType, "<file type missing>", "Files without MIME type"},
		{CListItem::eMimeType, "image/x-foo", "MIME type:  image/x-foo\nError:  Illegal MIME type"},
		{CListItem::eMimeType, "bad type/\x01",
			"MIME type:  bad type/\\x01\nError:  Illegal characters in  MIME type"},
		{CListItem::eMimeType, "image/png\n", "MIME type:  image/png\\x0A\nError:  Illegal "
			"characters in  MIME type"},
		{CListItem::eFile, "/a/b", "File: /a/b\nError:  Illegal MIME type"},
		{CListItem::eApplSignature, "/bin/app", "Application:  /bin/app\nError:  Illegal Signature"},
		{CListItem::eApplSupportedType, "/bin/app",
			"Application:  /bin/app\nError:  Illegal MIME type in Supported Type list"},
		{CListItem::eMissing, "/a/u", "File: /a/u\nError:  File without MIME type"},
		{CListItem::eParameters, "/a/p", "File: /a/p\nError:  MIME type with parameters"},
		{CListItem::eMimeType, "<unreadable>", "Folders and files that cannot be read"},
		{CListItem::eType(20), "/odd", ""},
	};
	for (const Case& c : cases) {
		// Group rows sit at level 0 and findings at level 1, as AddListItem() files them. The kind
		// 20 has no wording, and its info must be an empty text.
		CListItem row(c.kind, c.text, nullptr, c.kind == CListItem::eMimeType ? 0 : 1);
		EXPECT_STREQ(CListView::InfoText(&row).String(), c.info) << c.text;
	}
	// A path longer than the info buffer is shown whole.
	std::string longPath = "/" + std::string(3000, 'p');
	// The path is 3001 bytes long, so a text cut at a fixed buffer size would lose the error line
	// at its end.
	CListItem row(CListItem::eFile, longPath.c_str(), nullptr, 1);
	EXPECT_EQ(std::string(CListView::InfoText(&row).String()),
		"File: " + longPath + "\nError:  Illegal MIME type");
}

TEST(FindingsList, SelectionDescribesTheRow)
{
	BRect frame(0, 0, 300, 60);
	// Declared before the list, which keeps a pointer to it, so that it is destroyed after the
	// list.
	BTextView info(frame, "", frame, B_FOLLOW_NONE, B_WILL_DRAW);
	CListView list(ListFrame(), &info);
	list.AddListItem(CListItem::eFile, "<file type missing>", "/a", nullptr);
	list.AddListItem(CListItem::eFile, "image/x-foo", "/b", nullptr);
	// Select() counts the rows shown. Both groups are collapsed, so row 1 is the group
	// "image/x-foo" and not the finding "/a"; "<" sorts before "i" and puts the missing type at
	// row 0.
	list.Select(0);
	EXPECT_STREQ(info.Text(), "Files without MIME type");
	list.Select(1);
	EXPECT_STREQ(info.Text(), "MIME type:  image/x-foo\nError:  Illegal MIME type");
	list.DeselectAll();
	EXPECT_STREQ(info.Text(), "");
}

TEST(FindingsRow, BuiltInIconsAreOursAndShared)
{
	// The static icons are read right below, so they have to be made first.
	CListItem::SetUp();
	BBitmap* icons[] = {CListItem::mIconAppl, CListItem::mIconFile, CListItem::mIconApplG,
		CListItem::mIconFileG};
	for (BBitmap* icon : icons) {
		ASSERT_NE(icon, nullptr);
		EXPECT_EQ(icon->ColorSpace(), B_CMAP8);
		EXPECT_EQ(icon->Bounds(), MICON_RECT);
	}
	// Each grey twin has its coloured twin's outline: the same transparent pixels.
	for (int pair = 0; pair < 2; pair++) {
		// The array holds application, file, grey application, grey file; adding 2 to an index
		// gives the grey twin. The 256 bytes are 16 rows of 16 pixels with one byte each.
		const uint8* colour = (const uint8*)icons[pair]->Bits();
		const uint8* grey = (const uint8*)icons[pair + 2]->Bits();
		int transparent = 0;
		for (int i = 0; i < 256; i++) {
			EXPECT_EQ(colour[i] == B_TRANSPARENT_MAGIC_CMAP8, grey[i] == B_TRANSPARENT_MAGIC_CMAP8);
			transparent += colour[i] == B_TRANSPARENT_MAGIC_CMAP8;
			rgb_color shade = system_colors()->color_list[grey[i]];
			if (grey[i] != B_TRANSPARENT_MAGIC_CMAP8) {
				EXPECT_TRUE(shade.red == shade.green && shade.green == shade.blue) << i;
			}
		}
		// The limits rule out a picture that is filled to its edges and one that is nearly empty,
		// both of which would pass the twin comparison.
		EXPECT_GT(transparent, 20);
		EXPECT_LT(transparent, 200);
	}
	// The application's title bar is blue in the system palette.
	rgb_color bar = system_colors()->color_list[((const uint8*)CListItem::mIconAppl->Bits())[2 * 16 + 4]];
	// The byte read is number 2 * 16 + 4 = 36, the pixel at x 4, y 2.
	EXPECT_GT(bar.blue, 200);
	EXPECT_LT(bar.red, 60);

	// A second call must keep the bitmaps it finds: pointers taken after the first call have to
	// stay good.
	CListItem::SetUp();
	EXPECT_EQ(CListItem::mIconAppl, icons[0]);
	EXPECT_EQ(CListItem::mIconFileG, icons[3]);
	// An icon of 16 pixels drawn one pixel below the row's top needs 17.
	EXPECT_GE(CListItem::mHeight0, 17);
	EXPECT_GE(CListItem::mHeight1, 17);

	struct Case {
		CListItem::eType kind;
		BBitmap* icon;
	} cases[] = {
		{CListItem::eMimeType, CListItem::mIconFileG},
		{CListItem::eFile, CListItem::mIconFile},
		{CListItem::eApplSignature, CListItem::mIconAppl},
		{CListItem::eApplSupportedType, CListItem::mIconApplG},
		{CListItem::eType(9), nullptr},
	};
	for (const Case& c : cases) {
		// Without a picture of its own, a row falls back to the built-in icon of its kind, or to
		// none for a kind that has no icon.
		CListItem* row = new CListItem(c.kind, "/x", nullptr, 1);
		EXPECT_EQ(row->Icon(), c.icon);
		delete row;
	}
	// Reads an icon after the rows that used it are deleted: the built-in icons do not belong to a
	// row and must outlive it.
	EXPECT_EQ(CListItem::mIconFile->ColorSpace(), B_CMAP8);
}

TEST(FindingsRow, EqualPicturesAreOneBitmapFreedWithItsLastRow)
{
	CListItem::SetUp();
	// Other rows may hold shared pictures already, so the counts below are taken relative to this
	// one.
	size_t before = CListItem::CountSharedIcons();
	// Makes a new bitmap filled with one colour index, so equal indexes give equal pixels in
	// different objects. The row takes it over; the test does not delete it.
	auto picture = [](uint8 index) {
		BBitmap* icon = new BBitmap(MICON_RECT, B_CMAP8);
		std::vector<uint8> bits(icon->BitsLength(), index);
		icon->SetBits(bits.data(), icon->BitsLength(), 0, B_CMAP8);
		return icon;
	};
	char text[] = "/changing";
	CListItem* first = new CListItem(CListItem::eFile, text, picture(40), 1);
	// Changes the buffer after the row was made; the row must still read "/changing", which it
	// does only with a copy of its own.
	text[1] = 'X';
	CListItem* second = new CListItem(CListItem::eFile, "/b", picture(40), 1);
	CListItem* other = new CListItem(CListItem::eFile, "/c", picture(41), 1);
	EXPECT_STREQ(first->Text(), "/changing");
	EXPECT_EQ(first->mIcon, second->mIcon);
	EXPECT_NE(first->mIcon, other->mIcon);
	// Three bitmaps went in and two are left: the one of index 40, shared by two rows, and the one
	// of index 41.
	EXPECT_EQ(CListItem::CountSharedIcons(), before + 2);
	delete first;
	// Deleting the first row must not free the picture the second still uses. It goes with the
	// second row, and the count returns to where it began.
	EXPECT_EQ(CListItem::CountSharedIcons(), before + 2);
	delete second;
	delete other;
	EXPECT_EQ(CListItem::CountSharedIcons(), before);
}

TEST(FindingsRow, DrawsGroupAndDetailRows)
{
	CListItem::SetUp();
	const BRect frame(0, 0, 299, CListItem::mHeight0 - 1);
	RowPicture image(frame);
	// Passing true asks for the whole row, background included. That matters because the same
	// picture is drawn over several times, and remains of the row before would spoil the samples.
	auto draw = [&](CListItem& row) {
		ASSERT_TRUE(image.Draw([&](BView* view) { row.DrawItem(view, frame, true); }));
	};
	auto same = [](rgb_color a, rgb_color b) {
		return a.red == b.red && a.green == b.green && a.blue == b.blue;
	};
	CListItem group(CListItem::eMimeType, "image/x-foo", nullptr, 0);
	group.mCount = 3;
	draw(group);
	// A group row has a line of its own colour along the top. The second sample, at x 290, lies
	// far to the right of the short text and so shows the plain background.
	EXPECT_TRUE(same(image.At(150, 0), RGB_LEVEL0_L));
	EXPECT_TRUE(same(image.At(290, 8), RGB_LEVEL0_B));
	// The grey file icon at 1, 1: its first row is transparent there.
	EXPECT_TRUE(same(image.At(1, 1), RGB_LEVEL0_B));
	// Byte 2 is the icon's pixel at x 2, y 0. With the icon drawn at 1, 1 it ends up at 3, 1, the
	// point sampled next.
	uint8 outline = ((const uint8*)CListItem::mIconFileG->Bits())[2];
	EXPECT_TRUE(same(image.At(3, 1), system_colors()->color_list[outline]));

	CListItem detail(CListItem::eFile, "/a", nullptr, 1);
	draw(detail);
	EXPECT_TRUE(same(image.At(290, 0), RGB_WHITE));
	detail.Select();
	draw(detail);
	EXPECT_TRUE(same(image.At(290, 5), RGB_SELECTION));
	// Drawing a selected row must not leave the selection colour behind as the view's own colour.
	EXPECT_TRUE(same(image.Owner()->ViewColor(), RGB_WHITE));
}

TEST(FindingsRow, BytesThatAreNotUtf8AreDrawnAsEscapes)
{
	// A Latin-1 name shows its byte as \xE9, never as a replacement
	// character that could be any byte.
	CListItem::SetUp();
	const BRect frame(0, 0, 299, CListItem::mHeight1 - 1);
	RowPicture image(frame);
	// Rows are compared as whole pictures: two paths that give the same bytes look the same to the
	// user.
	auto picture = [&](const char* path) {
		CListItem row(CListItem::eFile, path, nullptr, 1);
		EXPECT_TRUE(image.Draw([&](BView* view) { row.DrawItem(view, frame, true); }));
		return image.Bytes();
	};
	// The hex escape ends at the dot, so this is the single byte 0xE9, which is no valid UTF-8 on
	// its own. The next line spells the same name with a real backslash and must look alike.
	const std::string latin1 = picture("/tmp/caf\xE9.bin");
	EXPECT_TRUE(latin1 == picture("/tmp/caf\\xE9.bin"));
	// EF BF BD is the replacement character U+FFFD in UTF-8.
	EXPECT_FALSE(latin1 == picture("/tmp/caf\xEF\xBF\xBD.bin"));
	// Good UTF-8 is drawn as it is.
	EXPECT_FALSE(picture("/tmp/caf\xC3\xA9.bin") == picture("/tmp/caf\\xC3\\xA9.bin"));
}

TEST(FindingsList, ContextMenuEntriesAndCopy)
{
	CListView list(ListFrame(), nullptr);
	list.AddListItem(CListItem::eFile, "image/x-foo", "/tmp/some file", nullptr);
	struct Case {
		int32 row;
		std::vector<std::string> labels;
	} cases[] = {
		{0, {"image/x-foo", "", "Copy type to clipboard", "Edit system file type"}},
		{1, {"/tmp/some file", "", "Copy path to clipboard", "Edit file type", "Open folder"}},
	};
	for (const Case& c : cases) {
		// Takes the row from the full list, as the finding is hidden in its collapsed group. The
		// menu belongs to the caller, who deletes it at the end of the pass.
		BPopUpMenu* menu = list.MakeContextMenu(list.FullListItemAt(c.row));
		ASSERT_EQ(menu->CountItems(), int32(c.labels.size()));
		EXPECT_FALSE(menu->ItemAt(0)->IsEnabled());
		EXPECT_TRUE(menu->ItemAt(1)->IsSeparator());
		for (int32 i = 0; i < menu->CountItems(); i++) {
			// Entry 1 is the separator; the empty label in the table only holds its place so that
			// the other indexes match.
			if (i != 1) {
				EXPECT_EQ(menu->ItemAt(i)->Label(), c.labels[i]);
			}
		}
		EXPECT_EQ(menu->ItemAt(2)->Message()->what, uint32('copy'));
		delete menu;
	}

	// The command works on the text and kind it is given, without a menu or a selected row.
	list.RunCommand('copy', "/tmp/some file", CListItem::eFile);
	EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "/tmp/some file");
}

namespace {

// A findings list in a shown window, for the mouse.
class ShownList : public ::testing::Test {
protected:
	void SetUp() override
	{
		mWindow = new BWindow(BRect(40, 40, 439, 339), "findings", B_TITLED_WINDOW, 0);
		BRect frame(0, 0, 300, 40);
		mInfo = new BTextView(frame, "", frame, B_FOLLOW_NONE, B_WILL_DRAW);
		mList = new CListView(BRect(0, 50, 399, 299), mInfo);
		mWindow->AddChild(mInfo);
		mWindow->AddChild(mList);
		// Leaves two collapsed groups: "image/x-foo" with "/a" before "/b", and "zz/top" with
		// "/c". The row numbers in the tests count on this.
		mList->AddListItem(CListItem::eFile, "image/x-foo", "/b", nullptr);
		mList->AddListItem(CListItem::eFile, "image/x-foo", "/a", nullptr);
		mList->AddListItem(CListItem::eFile, "zz/top", "/c", nullptr);
		mWindow->Show();
		Run(50);
	}
	void TearDown() override
	{
		// A BWindow must be locked when Quit() is called. The window and the views added to it go
		// that way, so none of them is deleted here.
		mWindow->Lock();
		mWindow->Quit();
		Run(10);
	}
	// Keeps handling events until the time is up. A plain sleep would let the time pass without
	// delivering the queued ones.
	static void Run(int ms)
	{
		QElapsedTimer clock;
		clock.start();
		while (clock.elapsed() < ms)
			QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}
	// Aims at the middle of the row's height, with x measured in the list. With release false the
	// button stays down, and the test has to send the release itself.
	void Press(int32 row, float x, Qt::MouseButton button, bool release = true)
	{
		BRect frame = mList->ItemFrame(row);
		QPoint at(int(x), int(frame.top + frame.Height() / 2));
		QTest::mousePress(mList->NativeWidget(), button, Qt::NoModifier, at);
		if (release)
			QTest::mouseRelease(mList->NativeWidget(), button, Qt::NoModifier, at);
		Run(5);
	}

	BWindow* mWindow = nullptr;
	BTextView* mInfo = nullptr;
	CListView* mList = nullptr;
};

}

TEST_F(ShownList, LatchTogglesLeftOfElevenAndTheButtonsSelect)
{
	ASSERT_EQ(mList->CountItems(), 2);
	// Expanding the first group adds its two findings, so 2 rows become 4. A hit on the latch
	// toggles and must not select; x 10 is the last column that does so, and x 11 the first that
	// selects.
	Press(0, 5, Qt::LeftButton);
	EXPECT_EQ(mList->CountItems(), 4);
	EXPECT_LT(mList->CurrentSelection(), 0);
	Press(0, 10, Qt::LeftButton);
	EXPECT_EQ(mList->CountItems(), 2);
	Press(0, 11, Qt::LeftButton);
	EXPECT_EQ(mList->CurrentSelection(), 0);
	EXPECT_STREQ(mInfo->Text(), "MIME type:  image/x-foo\nError:  Illegal MIME type");

	// A press arms the row for dragging; the release disarms it.
	Press(1, 40, Qt::LeftButton, false);
	// Has to be looked at between press and release, the time in which a row is armed.
	EXPECT_EQ(CListViewProbe::DragItem(mList), mList->ItemAt(1));
	QTest::mouseRelease(mList->NativeWidget(), Qt::LeftButton);
	Run(5);
	EXPECT_EQ(CListViewProbe::DragItem(mList), nullptr);

	// Below the last row: nothing selected, nothing armed.
	QTest::mouseClick(mList->NativeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 240));
	Run(5);
	EXPECT_LT(mList->CurrentSelection(), 0);
	EXPECT_STREQ(mInfo->Text(), "");
	EXPECT_EQ(CListViewProbe::DragItem(mList), nullptr);
}

// Drawn at twice the pixels a point, the theme's icons of groups and files
// and the built-in ones are drawn from their finer pictures, not each pixel
// made four.
TEST_F(ShownList, IconsAreCrispAtScaleTwo)
{
	const char* types[] = {"image/png", "text/plain"};
	for (const char* type : types) {
		BBitmap* icon = new BBitmap(MICON_RECT, B_CMAP8);
		if (BMimeType(type).GetIcon(icon, B_MINI_ICON) != B_OK) {
			// The row that would have taken the bitmap over is not made, so it is deleted here
			// before the test is skipped.
			delete icon;
			GTEST_SKIP() << "the icon theme has no icon of " << type;
		}
		mList->AddListItem(CListItem::eFile, type, "/file", icon);
	}
	mList->ExpandAll();
	Run(5);
	const QImage picture = drawn_at_scale_two(mList->NativeWidget());

	int drawn = 0;
	for (int32 row = 0; row < mList->CountItems(); row++) {
		const CListItem* item = static_cast<const CListItem*>(mList->ItemAt(row));
		drawn++;
		const BRect frame = mList->ItemFrame(row);
		// Rows are drawn right of their latches, one column a level.
		const float indent = (item->OutlineLevel() + 1) * BOutlineListView::LATCH_WIDTH;
		// The row's drawing starts one latch width in for a group and two for a finding; the icon
		// sits one pixel further right and down.
		const int left = int(frame.left + indent + 1), top = int(frame.top + 1);
		bool inked = false, fine = false;
		for (int y = top; y < top + 16; y++) {
			for (int x = left; x < left + 16; x++) {
				// Compares with the pixel one point left of the icon's corner, which is
				// background. In the doubled picture, point x begins at pixel 2 * x.
				inked = inked || picture.pixel(2 * x, 2 * y) != picture.pixel(2 * left - 2, 2 * top);
				fine = fine || !point_is_one_colour(picture, x, y);
			}
		}
		EXPECT_TRUE(inked) << "row " << row << " shows no icon";
		EXPECT_TRUE(fine) << "row " << row << ": every 2x2 block of its icon is one colour";
	}
	// Four groups and five findings: three findings from the fixture and one for each icon type.
	EXPECT_EQ(drawn, 9);
}

TEST_F(ShownList, SecondaryButtonSelectsAndRunsTheMenu)
{
	mList->ExpandAll();
	Run(5);
	// Has to be arranged before the press, because the menu opens and runs while the press is
	// being handled.
	ChooseInTheNextPopUp("Copy path to clipboard");
	Press(1, 40, Qt::RightButton);
	EXPECT_EQ(mList->CurrentSelection(), 1);
	EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "/a");
}

TEST_F(ShownList, MovingAnArmedRowDragsItsText)
{
	// The count runs on through the whole program, so the test looks at the difference.
	int32 before = drag_count();
	Press(0, 40, Qt::LeftButton, false);
	testing::internal::CaptureStdout();
	QTest::mouseMove(mList->NativeWidget(), QPoint(60, 20));
	Run(5);
	std::string out = testing::internal::GetCapturedStdout();
	QTest::mouseRelease(mList->NativeWidget(), Qt::LeftButton);
	EXPECT_EQ(out, "Start Dragging\n");
	ASSERT_EQ(drag_count(), before + 1);
	EXPECT_EQ(last_drag_message()->what, uint32('xxxx'));
	EXPECT_TRUE(last_drag_message()->IsEmpty());
	BRect image = last_drag_image_bounds();
	// The picture is held at its bottom right corner, so the drag shows it up and to the left of
	// the pointer.
	EXPECT_EQ(last_drag_offset(), BPoint(image.right, image.bottom));
	EXPECT_EQ(CListViewProbe::DragItem(mList), nullptr);
}

TEST_F(ShownList, AfterTheContextMenuNothingFollowsThePointer)
{
	// The menu takes the release of the button; the pointer then moves with
	// no button held.
	int32 before = drag_count();
	// Set before the press for the same reason: the menu keeps control until it is closed, and
	// Escape does that 50 ms later without choosing an entry.
	QTimer::singleShot(50, [] {
		if (QWidget* shown = QApplication::activePopupWidget())
			QTest::keyClick(shown, Qt::Key_Escape);
	});
	Press(0, 40, Qt::RightButton, false);
	testing::internal::CaptureStdout();
	// Built by hand so that it surely carries no button. The release that matches the press is
	// sent to the list only further down.
	QMouseEvent move(QEvent::MouseMove, QPointF(60, 20),
		mList->NativeWidget()->mapToGlobal(QPointF(60, 20)), Qt::NoButton, Qt::NoButton,
		Qt::NoModifier);
	QApplication::sendEvent(mList->NativeWidget(), &move);
	Run(5);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(drag_count(), before);
	EXPECT_EQ(CListViewProbe::DragItem(mList), nullptr);
	QTest::mouseRelease(mList->NativeWidget(), Qt::RightButton);

	// The next click is the user's own.
	Press(1, 40, Qt::LeftButton);
	EXPECT_EQ(mList->CurrentSelection(), 1);
	EXPECT_EQ(drag_count(), before);
}

TEST_F(ShownList, APathThatIsNotUtf8IsCopiedAsItsBytes)
{
	const char* const path = "/tmp/caf\xE9.bin";
	// "aa/first" sorts before the fixture's groups, so after expanding it is row 0 and this path
	// is row 1.
	mList->AddListItem(CListItem::eFile, "aa/first", path, nullptr);
	mList->ExpandAll();
	Run(5);
	ASSERT_STREQ(mList->ItemAt(1)->Text(), path);
	ChooseInTheNextPopUp("Copy path to clipboard");
	Press(1, 40, Qt::RightButton);
	// Reads the stored formats as bytes. Going through text() would turn them into Unicode, where
	// a lone 0xE9 cannot be told from other bad bytes.
	const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
	ASSERT_NE(copied, nullptr);
	EXPECT_EQ(copied->data("text/plain"), QByteArray(path));
	// A URI list ends each line with CR LF, and the byte is written as %E9 without being taken for
	// a character first.
	EXPECT_EQ(copied->data("text/uri-list"), QByteArray("file:///tmp/caf%E9.bin\r\n"));
	ASSERT_EQ(copied->urls().size(), 1);
	EXPECT_EQ(copied->urls()[0].toEncoded(), QByteArray("file:///tmp/caf%E9.bin"));

	// The description names the byte too.
	auto* info = mInfo->NativeWidget()->findChild<QPlainTextEdit*>();
	// findChild() looks at the children and not at the widget itself, which may be the text field.
	if (info == nullptr)
		info = qobject_cast<QPlainTextEdit*>(mInfo->NativeWidget());
	ASSERT_NE(info, nullptr);
	EXPECT_TRUE(info->toPlainText().contains("caf\\xE9.bin")) << info->toPlainText().toStdString();
}

TEST_F(ShownList, EditFileTypeOpensTheFileTypeWindowOnTheFile)
{
	QTemporaryDir dir;
	std::string file = dir.filePath("typed").toStdString();
	// The temporary stream is closed at the end of this statement, so the file is complete before
	// it is opened for editing.
	std::ofstream(file) << "text";
	// A path in a folder that does not exist must open no window at all.
	mList->EditMimeType((dir.path().toStdString() + "/gone/away").c_str());
	Run(20);
	EXPECT_EQ(TypeEditorWindow::Current(), nullptr);

	mList->EditMimeType(file.c_str());
	Run(50);
	ASSERT_NE(TypeEditorWindow::Current(), nullptr);
	EXPECT_STREQ(TypeEditorWindow::Current()->Path(), file.c_str());
	// The group's command opens the window on a type instead of a file, which shows in its empty
	// path.
	mList->RunCommand('mime', "image/x-foo", CListItem::eMimeType);
	Run(50);
	ASSERT_NE(TypeEditorWindow::Current(), nullptr);
	EXPECT_STREQ(TypeEditorWindow::Current()->Path(), "");
	TypeEditorWindow::Current()->Lock();
	TypeEditorWindow::Current()->Quit();
	Run(20);
}
