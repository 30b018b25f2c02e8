/*
 * Tests the page of type-conversion rules from its file on disk to the pixels of a drawn rule. One
 * fixture opens the program's window and drives its rules page, and the other builds a rule list
 * of its own and borrows only the window's registered media types. Expected rules are plain string
 * pairs, mostly derived from one preset table. They are compared with what the list holds, what
 * the settings file stores, what the clipboard receives and what a scan writes to a file. The
 * window has to be open before the page or the media types can be used, and a page pointer is good
 * only until that window closes.
 */
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "checker/CTabIllegal.h"
#include "common/Constants.h"
#include "conversion/CConvItem.h"
#include "conversion/CConvList.h"
#include "conversion/CTabConversion.h"
#include "platform/interface/BButton.h"
#include "platform/interface/BCheckBox.h"
#include "platform/interface/BFont.h"
#include "platform/interface/BTextControl.h"
#include "platform/storage/BEntry.h"
#include "platform/support/BList.h"
#include "registry/CMediaTypeList.h"
#include "tests/common/CTabConversionProbe.h"
#include "tests/common/CTabIllegalProbe.h"
#include "tests/common/ProgramFixture.h"
#include "tests/common/RowPicture.h"

namespace {

// From-type first, to-type second. The strings are copies, so a set of rules taken from one window
// can still be compared after that window has closed.
typedef std::vector<std::pair<std::string, std::string>> TRules;

// The preset rules in the order in which the program carries them.
const TRules PRESET = {
	{"image/pnm", "image/x-portable-anymap"},
	{"image/pbm", "image/x-portable-bitmap"},
	{"image/pgm", "image/x-portable-graymap"},
	{"image/ppm", "image/x-portable-pixmap"},
	{"image/xbm", "image/x-xbitmap"},
	{"image/pcx", "image/x-pcx"},
	{"image/targa", "image/x-targa"},
	{"audio/wav", "audio/x-wav"},
	{"audio/aiff", "audio/x-aiff"},
	{"audio/aifc", "audio/x-aifc"},
	{"audio/midi", "audio/x-midi"},
	{"audio/riff", "audio/x-riff"},
	{"audio/psid", "audio/x-psid"},
	{"audio/mod", "audio/x-mod"},
	{"application/compress", "application/x-compress"},
	{"application/x-zip", "application/zip"},
	{"application/x-zip-compressed", "application/zip"},
	{"application/gzip", "application/x-gzip"},
	{"application/tar", "application/x-tar"},
	{"application/uuencode", "application/x-uuencode"},
};

// The two arrays of the rules file run in parallel: the value at an index under one key belongs to
// the value at the same index under the other.
const char* const KEY_FROM = "Conversion From Type";
const char* const KEY_TO = "Conversion To Type";

// Gives the order the list is expected to keep: by from-type only, compared byte by byte.
// "application/x-zip" comes before "application/x-zip-compressed" because a prefix sorts first.
TRules Sorted(TRules rules)
{
	// Stable, so rules with the same from-type stay in the order in which they were added, as the
	// list itself keeps them.
	std::stable_sort(rules.begin(), rules.end(),
		[](const auto& a, const auto& b) { return strcmp(a.first.c_str(), b.first.c_str()) < 0; });
	return rules;
}

// Walks the list until ItemAt gives null past the last rule, and copies both types so the result
// does not depend on the items staying alive.
TRules RulesOf(CConvList* list)
{
	TRules rules;
	for (int32 index = 0; CConvItem* rule = list->ItemAt(index); index++)
		rules.emplace_back(rule->Type1(), rule->Type2());
	return rules;
}

// Lines of the standard output that trace a loaded preset rule.
std::vector<std::string> TraceLines(const std::string& output)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < output.size()) {
		// A last line without a newline ends at the end of the text. For "> a\nb" the first turn
		// keeps "> a" and moves to 4; the second takes "b" up to 5, drops it and moves to 6, which
		// ends the loop.
		size_t end = output.find('\n', start);
		if (end == std::string::npos)
			end = output.size();
		std::string line = output.substr(start, end - start);
		// Searching backwards from position 0 can match only at the start, so this tests the
		// prefix without scanning the line.
		if (line.rfind("> ", 0) == 0)
			lines.push_back(line);
		start = end + 1;
	}
	return lines;
}

class ConversionTest : public ProgramFixture {
protected:
	// Loading happens in here, so a test that wants the trace starts its capture first, and one
	// that wants its own rules file writes it first. After a restart of the window this has to be
	// called again to renew mPage.
	CTabConversion* OpenPage()
	{
		OpenWindow();
		mPage = PageAt<CTabConversion>(2);
		return mPage;
	}

	CConvList* List() { return CTabConversionProbe::List(mPage); }

	// Tells the page of the selection directly, so its fields and buttons follow at once without
	// waiting for the list's own message.
	void SelectRule(int32 index)
	{
		List()->Select(index);
		mPage->Selected();
	}

	void SetFields(const char* from, const char* to)
	{
		CTabConversionProbe::FromControl(mPage)->SetText(from);
		CTabConversionProbe::ToControl(mPage)->SetText(to);
	}

	// Writes a rules file of the two arrays, as an earlier run would have.
	void WriteRulesFile(const std::vector<const char*>& from, const std::vector<const char*>& to)
	{
		// The arrays may differ in length, which is how a test makes a file whose halves do not
		// match.
		CPrefs prefs(PREFS_CONV, PREFS_FOLDER);
		for (const char* type : from)
			prefs.AddString(KEY_FROM, type);
		for (const char* type : to)
			prefs.AddString(KEY_TO, type);
		// The ASSERT macros return from the function they stand in without a value, so this helper
		// has to be void.
		ASSERT_EQ(prefs.Put(), B_OK);
	}

	CTabConversion* mPage = nullptr;
};

TEST_F(ConversionTest, FirstStartShowsThePresetSortedAndTracesItInResourceOrder)
{
	// The rules are traced while the page loads, so the capture has to be running before the
	// window opens.
	testing::internal::CaptureStdout();
	OpenPage();
	const std::vector<std::string> trace = TraceLines(testing::internal::GetCapturedStdout());
	ASSERT_NE(mPage, nullptr);

	std::vector<std::string> expected;
	for (const auto& [from, to] : PRESET)
		expected.push_back("> " + from + " -> " + to);
	// The trace follows the order of the table, while the list below shows the same rules sorted.
	EXPECT_EQ(trace, expected);

	EXPECT_EQ(RulesOf(List()), Sorted(PRESET));
	// "application/compress" is the smallest of the 20 types and "image/xbm" the largest, so they
	// mark both ends. Index 20 is one past the last and has to give null, on which RulesOf relies.
	EXPECT_STREQ(List()->ItemAt(0)->Type1(), "application/compress");
	EXPECT_STREQ(List()->ItemAt(19)->Type1(), "image/xbm");
	EXPECT_EQ(List()->ItemAt(20), nullptr);

	// Nothing is selected or written yet; the page waits for the user.
	EXPECT_FALSE(mPage->ListIsSelected());
	EXPECT_FALSE(mPage->ListIsOutline());
	EXPECT_FALSE(mPage->ListIsEmpty());
	EXPECT_TRUE(CTabConversionProbe::AddButton(mPage)->IsEnabled());
	EXPECT_FALSE(CTabConversionProbe::ChangeButton(mPage)->IsEnabled());
	EXPECT_FALSE(CTabConversionProbe::RemoveButton(mPage)->IsEnabled());
	EXPECT_FALSE(CTabConversionProbe::StartButton(mPage)->IsEnabled());
	EXPECT_STREQ(CTabConversionProbe::FromControl(mPage)->Text(), "");
	EXPECT_STREQ(CTabConversionProbe::ToControl(mPage)->Text(), "");
	// Showing the preset does not write it; the file first appears with an edit or when the window
	// closes.
	EXPECT_FALSE(QFile::exists(QString::fromStdString(SettingsFile(PREFS_CONV))));
}

TEST_F(ConversionTest, AnEditIsWrittenAndComesBackAfterARestart)
{
	OpenPage();
	// The from-type is left as it is and only the target changes, so the rule keeps its place at
	// index 0.
	SelectRule(0);
	SetFields("application/compress", "application/x-unix-compress");
	mPage->Edit(CTabConversion::eEditChange);
	const TRules edited = RulesOf(List());
	ASSERT_EQ(edited.size(), 20u);
	EXPECT_EQ(edited[0].second, "application/x-unix-compress");

	// The file holds exactly the two keys, one value per rule, in list order.
	CPrefs stored(PREFS_CONV, PREFS_FOLDER);
	ASSERT_EQ(stored.Get(), B_OK);
	EXPECT_EQ(stored.CountNames(), 2);
	for (int32 index = 0; index < 20; index++) {
		const char* from = nullptr;
		const char* to = nullptr;
		ASSERT_EQ(stored.FindString(KEY_FROM, index, &from), B_OK);
		ASSERT_EQ(stored.FindString(KEY_TO, index, &to), B_OK);
		EXPECT_EQ(edited[index], std::make_pair(std::string(from), std::string(to)));
	}
	// Indices 0 to 19 were read above, so a value at 20 would mean a leftover from an earlier
	// state.
	EXPECT_FALSE(stored.HasString(KEY_FROM, 20));

	CloseWindow();
	testing::internal::CaptureStdout();
	OpenPage();
	// No trace lines means the rules came from the file and not from the preset.
	EXPECT_TRUE(TraceLines(testing::internal::GetCapturedStdout()).empty());
	EXPECT_EQ(RulesOf(List()), edited);
}

// No file exists and nothing is edited here, so the 20 stored rules can only be the preset,
// written by the closing window.
TEST_F(ConversionTest, TheWindowsCloseWritesTheRules)
{
	OpenPage();
	CloseWindow();
	CPrefs stored(PREFS_CONV, PREFS_FOLDER);
	ASSERT_EQ(stored.Get(), B_OK);
	int32 count = 0;
	while (stored.HasString(KEY_FROM, count))
		count++;
	EXPECT_EQ(count, 20);
}

TEST_F(ConversionTest, StoredArraysOfDifferentLengthsLoadTheShorterCount)
{
	struct Case {
		std::vector<const char*> from;
		std::vector<const char*> to;
		TRules loaded;
	};
	// In the first case "c/c" has no partner and is dropped, and the two remaining pairs come out
	// sorted, so "a/a" leads although "b/b" was stored first.
	const std::vector<Case> cases = {
		{{"b/b", "a/a", "c/c"}, {"x/b", "x/a"}, {{"a/a", "x/a"}, {"b/b", "x/b"}}},
		{{"a/a"}, {"x/a", "x/b"}, {{"a/a", "x/a"}}},
		// A rule with an empty side is dropped.
		{{"a/a", ""}, {"", "x/b"}, {}},
		// A file without rules is the user's choice: no preset.
		{{}, {}, {}},
	};
	for (const Case& test : cases) {
		// Closing the window writes the rules again, so each case needs its file written afresh
		// before the next window opens.
		WriteRulesFile(test.from, test.to);
		testing::internal::CaptureStdout();
		OpenPage();
		EXPECT_TRUE(TraceLines(testing::internal::GetCapturedStdout()).empty());
		EXPECT_EQ(RulesOf(List()), test.loaded) << test.from.size() << "/" << test.to.size();
		EXPECT_EQ(mPage->ListIsEmpty(), test.loaded.empty());
		CloseWindow();
	}
}

// An unreadable file counts as no file when the rules are loaded, unlike a readable one without
// rules, which gives an empty list.
TEST_F(ConversionTest, ABrokenRulesFileFallsBackToThePresetAndIsKeptAside)
{
	const std::string broken = "not a store at all\n";
	WriteSettingsFile(PREFS_CONV, broken);

	testing::internal::CaptureStdout();
	OpenPage();
	EXPECT_EQ(TraceLines(testing::internal::GetCapturedStdout()).size(), 20u);
	EXPECT_EQ(RulesOf(List()), Sorted(PRESET));

	// With nothing selected this removes no rule but still saves. After that save the unreadable
	// bytes have to be found unchanged under the ".broken" name, and the file itself has to be
	// readable.
	mPage->Edit(CTabConversion::eEditRemove);
	EXPECT_EQ(mTemp->Read(SettingsFile(PREFS_CONV) + ".broken"), broken);
	CPrefs stored(PREFS_CONV, PREFS_FOLDER);
	EXPECT_EQ(stored.Get(), B_OK);
}

TEST_F(ConversionTest, SelectionDrivesTheButtonsAndFields)
{
	OpenPage();
	SelectRule(3);
	const CConvItem* rule = List()->ItemAt(3);
	EXPECT_TRUE(mPage->ListIsSelected());
	EXPECT_TRUE(CTabConversionProbe::ChangeButton(mPage)->IsEnabled());
	EXPECT_TRUE(CTabConversionProbe::RemoveButton(mPage)->IsEnabled());
	EXPECT_STREQ(CTabConversionProbe::FromControl(mPage)->Text(), rule->Type1());
	EXPECT_STREQ(CTabConversionProbe::ToControl(mPage)->Text(), rule->Type2());

	// Losing the selection disables the two buttons that need one, but the fields keep their text,
	// so it can still serve for a new rule.
	List()->DeselectAll();
	mPage->Selected();
	EXPECT_FALSE(CTabConversionProbe::ChangeButton(mPage)->IsEnabled());
	EXPECT_FALSE(CTabConversionProbe::RemoveButton(mPage)->IsEnabled());
	EXPECT_STREQ(CTabConversionProbe::FromControl(mPage)->Text(), rule->Type1());
	EXPECT_STREQ(CTabConversionProbe::ToControl(mPage)->Text(), rule->Type2());

	// A selection made in the list reaches the page through the window.
	mWin->TabView()->Select(2);
	// Selected() is not called here on purpose: the list's notice has to arrive through the event
	// loop, hence the waiting.
	List()->Select(0);
	EXPECT_TRUE(Wait([this] { return CTabConversionProbe::ChangeButton(mPage)->IsEnabled(); }));
	EXPECT_STREQ(CTabConversionProbe::FromControl(mPage)->Text(), "application/compress");
	List()->DeselectAll();
	EXPECT_TRUE(Wait([this] { return !CTabConversionProbe::RemoveButton(mPage)->IsEnabled(); }));
}

TEST_F(ConversionTest, EditsOfTheThreeKinds)
{
	OpenPage();
	const TRules preset = Sorted(PRESET);

	// "Add" with the fields of the selected rule: a second, identical rule
	// right after it, selected.
	SelectRule(5);
	// A new rule goes behind those with the same from-type, so the copy of rule 5 lands at index
	// 6.
	mPage->Edit(CTabConversion::eEditAdd);
	TRules expected = preset;
	expected.insert(expected.begin() + 6, preset[5]);
	EXPECT_EQ(RulesOf(List()), expected);
	EXPECT_EQ(List()->CurrentSelection(), 6);

	// "Change" with an empty "To:" removes the selected rule and adds nothing.
	SetFields("image/gif", "");
	// Rule 6 is the one removed. It equals rule 5, so the preset is whole again, and "image/gif"
	// does not show up in the list.
	mPage->Edit(CTabConversion::eEditChange);
	EXPECT_EQ(RulesOf(List()), preset);
	EXPECT_FALSE(mPage->ListIsSelected());
	EXPECT_FALSE(CTabConversionProbe::ChangeButton(mPage)->IsEnabled());

	// "Remove" without a selection changes nothing, but still saves.
	mPage->Edit(CTabConversion::eEditRemove);
	EXPECT_EQ(RulesOf(List()), preset);
	EXPECT_TRUE(QFile::exists(QString::fromStdString(SettingsFile(PREFS_CONV))));

	// "Add", pressed, sorts the new rule into place and selects it.
	mWin->TabView()->Select(2);
	SetFields("audio/basic", "audio/x-basic");
	// Goes through the button's message and not through Edit(), so the result is ready only after
	// the event loop has run. The new rule lands at index 8, behind six application types,
	// "audio/aifc" and "audio/aiff".
	CTabConversionProbe::AddButton(mPage)->Invoke();
	ASSERT_TRUE(Wait([this] { return List()->CountItems() == 21; }));
	EXPECT_STREQ(List()->ItemAt(List()->CurrentSelection())->Type1(), "audio/basic");
	EXPECT_TRUE(CTabConversionProbe::RemoveButton(mPage)->IsEnabled());
	EXPECT_EQ(RulesOf(List()), Sorted([&] {
		TRules more = PRESET;
		more.emplace_back("audio/basic", "audio/x-basic");
		return more;
	}()));
}

TEST_F(ConversionTest, TheFieldsKeepWhatTheUserTypedWhenAddAddsNothing)
{
	OpenPage();
	mWin->TabView()->Select(2);
	SelectRule(3);
	// The condition never holds, so this simply runs the event loop for 100 ms. A notice that came
	// later could put the selected rule's types back over the typed text.
	Wait([] { return false; }, 100);  // the list's own notice of the selection
	// The input goes to the Qt widgets inside the controls, because SetText() would not take the
	// path of real key presses.
	QLineEdit* from = CTabConversionProbe::FromControl(mPage)->NativeWidget()->findChild<QLineEdit*>();
	QLineEdit* to = CTabConversionProbe::ToControl(mPage)->NativeWidget()->findChild<QLineEdit*>();
	auto* add = CTabConversionProbe::AddButton(mPage)->NativeWidget()->findChild<QPushButton*>();
	ASSERT_NE(from, nullptr);
	ASSERT_NE(to, nullptr);
	ASSERT_NE(add, nullptr);

	// The user empties "To:", types a new "From:" and presses "Add".
	to->selectAll();
	QTest::keyClick(to, Qt::Key_Delete);
	from->selectAll();
	QTest::keyClicks(from, "image/x-typed");
	QTest::mouseClick(add, Qt::LeftButton);
	// Nothing is meant to change, so there is no condition to wait for; a fixed time lets the
	// button's message be handled.
	Wait([] { return false; }, 200);

	EXPECT_EQ(List()->CountItems(), 20);
	EXPECT_EQ(from->text(), "image/x-typed");
	EXPECT_TRUE(to->text().isEmpty());
	// The control's own text is checked beside the widget's, since the two could drift apart.
	EXPECT_STREQ(CTabConversionProbe::FromControl(mPage)->Text(), "image/x-typed");
	EXPECT_STREQ(CTabConversionProbe::ToControl(mPage)->Text(), "");
}

TEST_F(ConversionTest, ClipboardTexts)
{
	OpenPage();
	mPage->ToClipboard(CTabBase::CPY_SELECTED);
	EXPECT_EQ(ClipboardText(), "");

	std::string all;
	// 28 is the length of "application/x-zip-compressed", the longest from-type, so the count of
	// dots cannot fall below zero. "image/pnm" has 9 characters and gets 19 dots.
	for (const auto& [from, to] : Sorted(PRESET))
		all += from + std::string(28 - from.size(), '.') + " -> " + to + "\n";
	mPage->ToClipboard(CTabBase::CPY_ALL);
	EXPECT_EQ(ClipboardText(), all);
	// Literal lines check the padding apart from the formula above: the longest type gets no dots
	// at all.
	EXPECT_NE(all.find("\napplication/x-zip-compressed -> application/zip\n"), std::string::npos);
	EXPECT_NE(all.find("\nimage/pnm................... -> image/x-portable-anymap\n"),
		std::string::npos);
	mPage->ToClipboard(CTabBase::CPY_DISPLAYED);
	EXPECT_EQ(ClipboardText(), all);

	SelectRule(0);
	mPage->ToClipboard(CTabBase::CPY_SELECTED);
	// The padding is measured over the copied rules only. The same rule has 8 dots in the full
	// text and none when it is copied alone.
	EXPECT_EQ(ClipboardText(), "application/compress -> application/x-compress\n");
}

TEST_F(ConversionTest, FillConvListHandsOverParallelCopies)
{
	OpenPage();
	BList from;
	BList to;
	// Allocated with new[] like the strings handed over, so one loop at the end can free the whole
	// list.
	char* before = new char[2]{'x', '\0'};
	from.AddItem(before);
	// Rules are appended behind what the caller already has: 1 + 20 entries in the first list, 20
	// in the second. This shifts the from-types by one against the to-types below.
	mWin->FillConvList(&from, &to);
	ASSERT_EQ(from.CountItems(), 21);
	ASSERT_EQ(to.CountItems(), 20);
	EXPECT_EQ(from.ItemAt(0), before);
	const TRules preset = Sorted(PRESET);
	for (int32 index = 0; index < 20; index++) {
		const char* copy = static_cast<const char*>(from.ItemAt(index + 1));
		EXPECT_EQ(preset[index].first, copy);
		EXPECT_EQ(preset[index].second, static_cast<const char*>(to.ItemAt(index)));
		// Compares addresses where the lines above compare text: the strings have to be copies,
		// not the list's own.
		EXPECT_NE(copy, List()->ItemAt(index)->Type1());
	}

	// An empty rule list leaves both lists as they are.
	while (List()->CountItems() > 0) {
		// DeleteEntry works on the selection, so the first rule is selected anew before each
		// removal.
		List()->Select(0);
		List()->DeleteEntry();
	}
	mPage->FillConvList(&from, &to);
	EXPECT_EQ(from.CountItems(), 21);
	EXPECT_EQ(to.CountItems(), 20);

	// The copies belong to the caller, who frees them with delete[].
	for (int32 index = 0; index < from.CountItems(); index++)
		delete[] static_cast<char*>(from.ItemAt(index));
	for (int32 index = 0; index < to.CountItems(); index++)
		delete[] static_cast<char*>(to.ItemAt(index));
}

// Takes a rule from the page's fields to a file on disk: the checker has to use the edited rules
// in its scan, with no restart between.
TEST_F(ConversionTest, AScanConvertsByARuleEditedOnThePage)
{
	if (!mTemp->KeepsAttributes())
		GTEST_SKIP() << "this file system keeps no user attributes";
	OpenPage();
	QDir().mkpath(QString::fromStdString(*mTemp / "scan"));
	const std::string file = mTemp->Write("scan/photo.jpg", "not really a picture");
	const char* illegal = "image/jpg";
	// strlen leaves out the closing zero, so the attribute holds just the characters of the type.
	ASSERT_EQ(setxattr(file.c_str(), "user.mime_type", illegal, strlen(illegal), 0), 0);

	SetFields("image/jpg", "image/jpeg");
	mPage->Edit(CTabConversion::eEditAdd);

	CTabIllegal* checker = PageAt<CTabIllegal>(0);
	ASSERT_NE(checker, nullptr);
	// The option has to be on before the check starts, or the rules would not be applied to the
	// file.
	CTabIllegalProbe::Option(checker, CTabIllegal::OPT_CONVERSION)->SetValue(B_CONTROL_ON);
	CTabIllegalProbe::Check(checker, *mTemp / "scan");

	char type[240] = {};
	const ssize_t length = getxattr(file.c_str(), "user.mime_type", type, sizeof(type) - 1);
	// Has to stop the test on failure: getxattr gives -1 then, and a string of that length cannot
	// be built.
	ASSERT_GT(length, 0);
	// Built from the returned length, so a stray zero byte at the end of the attribute would make
	// the comparison fail.
	EXPECT_EQ(std::string(type, length), "image/jpeg");
	EXPECT_EQ(CTabIllegalProbe::Converted(checker), 1);
}

// The rule list on its own, against the window's registered list.
class ConvListTest : public ProgramFixture {
protected:
	void SetUp() override
	{
		ProgramFixture::SetUp();
		OpenWindow();
		// This list is not put into the window, so it measures its column only when asked, and the
		// fixture deletes it itself.
		mList = new CConvList(BRect(0, 0, 299, 199));
	}

	void TearDown() override
	{
		delete mList;
		ProgramFixture::TearDown();
	}

	// Both sides of the rule are judged against the window's registered types, so the window has
	// to be open.
	void Add(const char* from, const char* to) { mList->AddEntry(from, to, mWin->MediaTypes()); }

	CConvList* mList = nullptr;
};

TEST_F(ConvListTest, RulesKeepByteOrderAndTheOrderOfAddition)
{
	Add("image/pnm", "image/x-portable-anymap");
	EXPECT_EQ(mList->CountItems(), 1);
	EXPECT_EQ(mList->CurrentSelection(), 0);
	EXPECT_FLOAT_EQ(mList->ColumnWidth(), be_fixed_font->StringWidth("image/pnm"));

	Add("image/a", "image/first");
	Add("Image/x", "image/capital");
	Add("image/a", "image/second");
	// An octal escape takes at most three digits, so this is the byte 1 followed by "b". The
	// control character is stored as a dot.
	Add("image/\001b", "image/dot");
	// Capital "I" sorts before "i", and the dot before "a". The two rules for "image/a" keep the
	// order in which they were added.
	EXPECT_EQ(RulesOf(mList), (TRules{{"Image/x", "image/capital"}, {"image/.b", "image/dot"},
		{"image/a", "image/first"}, {"image/a", "image/second"},
		{"image/pnm", "image/x-portable-anymap"}}));
	// The selection is on the rule added last, which sorted to index 1.
	EXPECT_EQ(mList->CurrentSelection(), 1);

	// An empty side adds nothing and keeps the selection.
	Add("", "image/x");
	Add("image/x", "");
	Add(nullptr, "image/x");
	EXPECT_EQ(mList->CountItems(), 5);
	EXPECT_EQ(mList->CurrentSelection(), 1);
}

// A list in a window measures each rule as it comes; one out of a window
// (the page's, while it loads its rules) measures them all when first asked.
TEST_F(ConvListTest, TheColumnsComeOutTheSameInAWindowAndOutOfOne)
{
	CConvList* shown = new CConvList(BRect(0, 0, 299, 199));
	ASSERT_TRUE(mWin->Lock());
	mWin->ChildAt(0)->AddChild(shown);
	ASSERT_EQ(shown->Window(), mWin);
	// The longest from-type and the longest to-type sit in different rules, so each width has to
	// be taken over the whole list. The widest from-type comes second, so the column has to grow
	// and then keep its width.
	for (CConvList* list : {shown, mList}) {
		list->AddEntry("image/jpg", "image/jpeg", mWin->MediaTypes());
		list->AddEntry("image/x-very-long-name", "image/x", mWin->MediaTypes());
		list->AddEntry("image/a", "image/a-rather-long-target", mWin->MediaTypes());
	}
	EXPECT_FLOAT_EQ(shown->ColumnWidth(), be_fixed_font->StringWidth("image/x-very-long-name"));
	EXPECT_FLOAT_EQ(mList->ColumnWidth(), shown->ColumnWidth());
	EXPECT_FLOAT_EQ(mList->ContentWidth(), shown->ContentWidth());
	// Leaves the window while it is still locked, so that the list can be deleted here without the
	// window holding on to it.
	shown->RemoveSelf();
	mWin->Unlock();
	delete shown;
}

TEST_F(ConvListTest, EachSideIsJudgedWhenTheRuleIsMade)
{
	struct Case {
		const char* from;
		const char* to;
		bool fromValid;
		bool toValid;
	};
	const Case cases[] = {
		{"image/jpeg", "image/x-new", true, true},
		{"image/jpeg", "image/jpg", true, false},
		{"image/jpg", "image/jpeg", false, true},
		{"foo/bar", "not a type", false, false},
		{"text/html; charset=UTF-8", "text/html", true, true},
		{"foo/bar; charset=UTF-8", "text/html", false, true},
		{"<file type missing>", "application/octet-stream", true, true},
	};
	for (const Case& test : cases) {
		CConvItem rule(test.from, test.to, mWin->MediaTypes());
		EXPECT_EQ(rule.FromValid(), test.fromValid) << test.from;
		EXPECT_EQ(rule.ToValid(), test.toValid) << test.to;
	}
}

TEST_F(ConvListTest, ARuleIsDrawnInTwoColumnsWithAGreyArrowAndItsInvalidSidesInRed)
{
	const BRect bounds(0, 0, 499, 15);
	CConvList* list = new CConvList(bounds);
	RowPicture picture(bounds, list);
	list->AddEntry("image/jpeg", "image/jpg", mWin->MediaTypes());
	list->AddEntry("image/x-very-long-name", "image/jpg", mWin->MediaTypes());
	list->AddEntry("image/jpg", "image/jpeg", mWin->MediaTypes());
	list->DeselectAll();
	// Adding scrolled to each new rule; every row is drawn at the top here.
	list->ScrollTo(0, 0);
	const float column = list->ColumnWidth();
	EXPECT_FLOAT_EQ(column, be_fixed_font->StringWidth("image/x-very-long-name"));

	// frame 16 rows high: half 7, base line 13, arrow at y 8 from x1 to x1 + 14. The column is
	// the fixed font's width and need not be whole: a line lands on the pixel nearest to its
	// place, so the shaft is checked on the whole pixels it covers and a barb's end on the
	// pixels either side of it.
	const int32 half = 7;
	// With a column of 132, for example, the arrow would run from 146 to 160 and the to-type would
	// start at 167.
	const float x1 = half + column + half;
	const float tip = x1 + 2 * half;
	const float toStart = x1 + 3 * half;
	auto pixelAt = [](float x) { return static_cast<int32>(std::lround(x)); };
	const rgb_color black = {0, 0, 0, 255};
	const rgb_color darkRed = {128, 0, 0, 255};
	const rgb_color red = {192, 0, 0, 255};
	// Smoothed glyph edges may keep the ink from reaching its full colour, so each channel may be
	// off by 12. The two reds are 64 apart, too far to be mistaken for each other.
	auto near = [](rgb_color a, rgb_color b) {
		return std::abs(a.red - b.red) <= 12 && std::abs(a.green - b.green) <= 12
			&& std::abs(a.blue - b.blue) <= 12;
	};
	auto greyAround = [&](float x, int32 y) {
		return picture.At(static_cast<int32>(std::floor(x)), y) == RGB_LGRAY
			|| picture.At(static_cast<int32>(std::ceil(x)), y) == RGB_LGRAY;
	};
	// Both reds are in play: jpeg -> jpg, jpg -> jpeg, x-very-long-name -> jpg.
	EXPECT_FALSE(list->ItemAt(0)->ToValid());
	EXPECT_FALSE(list->ItemAt(1)->FromValid());
	// Sorted, the rows are jpeg, jpg and x-very-long-name. Row 1 has the invalid from-side, and
	// rows 0 and 2 have the invalid to-side.
	for (int32 row = 0; row < 3; row++) {
		CConvItem* rule = list->ItemAt(row);
		SCOPED_TRACE(rule->Type1());
		picture.Draw([&](BView* owner) { rule->DrawItem(owner, bounds, true); });
		for (int32 x = static_cast<int32>(std::ceil(x1)); x <= static_cast<int32>(tip); x++)
			EXPECT_EQ(picture.At(x, 8), RGB_LGRAY) << x;
		// The barbs end halfway along the shaft, 3 pixels above and below it.
		EXPECT_TRUE(greyAround(x1 + half, 8 - 3));
		EXPECT_TRUE(greyAround(x1 + half, 8 + 3));
		// The to-type starts in the same column on every row.
		EXPECT_NEAR(picture.FirstInk(pixelAt(tip) + 1), toStart, 2);

		// Stops one pixel short of the arrow, so its grey is not taken for the ink of the
		// from-type.
		const int32 fromEnd = pixelAt(x1) - 1;
		const rgb_color fromInk = rule->FromValid() ? picture.Darkest(0, fromEnd)
			: picture.Reddest(0, fromEnd);
		EXPECT_TRUE(near(fromInk, rule->FromValid() ? black : darkRed))
			<< int(fromInk.red) << "," << int(fromInk.green) << "," << int(fromInk.blue);
		// Starts 2 pixels early for a glyph that reaches left of its origin, which is still 5
		// pixels clear of the tip.
		const int32 toBegin = pixelAt(toStart) - 2;
		const rgb_color toInk = rule->ToValid() ? picture.Darkest(toBegin, 499)
			: picture.Reddest(toBegin, 499);
		EXPECT_TRUE(near(toInk, rule->ToValid() ? black : red))
			<< int(toInk.red) << "," << int(toInk.green) << "," << int(toInk.blue);
	}

	// A selected rule fills its row with the selection colour.
	list->Select(0);
	list->ScrollTo(0, 0);
	picture.Draw([&](BView* owner) { list->ItemAt(0)->DrawItem(owner, bounds, false); });
	// The last pixel of the top line lies away from the text, so this shows that the fill reaches
	// the right edge.
	EXPECT_EQ(picture.At(bounds.IntegerWidth(), 0), RGB_SELECTION);
}

TEST_F(ConvListTest, DeletingFollowsTheSelectionAndTheColumnFollowsTheRules)
{
	Add("application/x-zip-compressed", "application/zip");
	Add("image/pnm", "image/x-portable-anymap");
	const float wide = be_fixed_font->StringWidth("application/x-zip-compressed");
	EXPECT_FLOAT_EQ(mList->ColumnWidth(), wide);

	mList->DeselectAll();
	// Without a selection nothing is deleted.
	mList->DeleteEntry();
	EXPECT_EQ(mList->CountItems(), 2);

	mList->Select(0);
	mList->DeleteEntry();
	EXPECT_EQ(RulesOf(mList), (TRules{{"image/pnm", "image/x-portable-anymap"}}));
	// The widest rule is gone, so the column has to shrink to the one that is left; it may not
	// keep the largest width it ever had.
	EXPECT_FLOAT_EQ(mList->ColumnWidth(), be_fixed_font->StringWidth("image/pnm"));

	mList->Select(0);
	mList->DeleteEntry();
	EXPECT_EQ(mList->CountItems(), 0);
	EXPECT_FLOAT_EQ(mList->ColumnWidth(), 0);

	Add("a/a", "b/b");
	// Empties the list but leaves the object itself alive, which TearDown still deletes.
	mList->FreeList();
	EXPECT_EQ(mList->CountItems(), 0);
}

}
