#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "common/Constants.h"
#include "platform/interface/BButton.h"
#include "platform/interface/BFont.h"
#include "platform/interface/BOutlineListView.h"
#include "platform/interface/BScrollBar.h"
#include "platform/interface/BTextView.h"
#include "registered/CRegItem.h"
#include "registered/CRegistryUpdate.h"
#include "registered/CTabRegistered.h"
#include "tabs/CBusyBar.h"
#include "tests/common/ProgramFixture.h"
#include "tests/common/CTabRegisteredProbe.h"
#include "tests/common/RealServer.h"
#include "tests/common/RegistryDocument.h"
#include "tests/common/RowPicture.h"
#include "tests/common/TestCa.h"

namespace {

TestCa* const gCa = TestCa::Install();

const char* const ARCHIVE = "in-notes/iana/assignments/media-types";

// A real FTP server on 127.0.0.1 serving a folder in the given data mode,
// each reply delayed by the given seconds, until it goes.
class FtpServer : public RealServer {
public:
	FtpServer(const std::string& root, const char* mode, double delay)
		: RealServer(TW_SOURCE_DIR "/tests/registered/ftp_server.py",
			{root, mode, std::to_string(delay)})
	{
	}
};

// The last-modified time of a path, so the listing shows a date with a year.
void SetDate(const std::string& path, int year, int month, int day)
{
	tm date = {};
	date.tm_year = year - 1900;
	date.tm_mon = month - 1;
	date.tm_mday = day;
	date.tm_hour = 12;
	date.tm_isdst = -1;
	const time_t when = mktime(&date);
	utimbuf times = {when, when};
	utime(path.c_str(), &times);
}

// An archive like IANA's: a folder per top-level type holding a file per
// subtype, beside a plain file that is no type; plus the names an update
// must pass over.
void MakeArchive(const std::string& root, int extraTypes)
{
	const std::string archive = root + "/" + ARCHIVE;
	const std::vector<std::pair<std::string, std::vector<std::string>>> types = [&] {
		std::vector<std::pair<std::string, std::vector<std::string>>> list = {
			{"application", {"zip", "octet-stream", "zip~", "#text#"}},
			{"text", {"plain", "html"}},
		};
		for (int index = 0; index < extraTypes; index++)
			list.push_back({"extra" + std::to_string(index), {"one"}});
		return list;
	}();
	for (const auto& [top, subs] : types) {
		const std::string folder = archive + "/" + top;
		QDir().mkpath(QString::fromStdString(folder));
		for (const std::string& sub : subs) {
			QFile file(QString::fromStdString(folder + "/" + sub));
			file.open(QIODevice::WriteOnly);
			file.write("registration\n");
			file.close();
			SetDate(folder + "/" + sub, 2001, 3, 4);
		}
		if (top == "application") {
			QDir().mkpath(QString::fromStdString(folder + "/nested"));
			SetDate(folder + "/nested", 2001, 3, 4);
		}
		SetDate(folder, 1999, 12, 31);
	}
	QFile readme(QString::fromStdString(archive + "/README"));
	readme.open(QIODevice::WriteOnly);
	readme.write("not a type\n");
}

class RegisteredTest : public ProgramFixture {
protected:
	CTabRegistered* OpenPage()
	{
		OpenWindow();
		// The page in front, as when the user presses its button; only the
		// page in front pulses.
		mWin->TabView()->Select(1);
		mPage = PageAt<CTabRegistered>(1);
		return mPage;
	}

	BOutlineListView* List() { return CTabRegisteredProbe::List(mPage); }
	std::string Status() { return CTabRegisteredProbe::Status(mPage)->Text(); }

	CRegItem* Row(int32 fullIndex)
	{
		return static_cast<CRegItem*>(List()->FullListItemAt(fullIndex));
	}

	std::vector<std::string> FullRows()
	{
		std::vector<std::string> rows;
		for (int32 index = 0; index < List()->FullListCountItems(); index++)
			rows.push_back(Row(index)->Text());
		return rows;
	}

	void UseUrl(const std::string& url, const char* source)
	{
		GPrefsMain->RemoveName(UPD_IANA_URL_KEY);
		GPrefsMain->AddString(UPD_IANA_URL_KEY, url.c_str());
		GPrefsMain->RemoveName(UPD_IANA_SOURCE_KEY);
		GPrefsMain->AddString(UPD_IANA_SOURCE_KEY, source);
	}

	// Until the page's status line says so.
	bool WaitForStatus(const std::string& status)
	{
		return Wait([&] { return Status() == status; });
	}

	void UseServer(int port)
	{
		GPrefsMain->RemoveName(UPD_IANA_HOST_KEY);
		GPrefsMain->AddString(UPD_IANA_HOST_KEY, ("127.0.0.1:" + std::to_string(port)).c_str());
		GPrefsMain->RemoveName(UPD_IANA_SOURCE_KEY);
		GPrefsMain->AddString(UPD_IANA_SOURCE_KEY, "ftp");
	}

	// Until the running update's status line counts so many top-level types.
	bool WaitUntilFound(int types)
	{
		return Wait([this, types] {
			int top = 0;
			return sscanf(Status().c_str(), " Found %d/", &top) == 1 && top >= types;
		});
	}

	// The button, as the user presses it.
	void Press() { CTabRegisteredProbe::Button(mPage)->Invoke(); }

	std::string MimeTypesFile() const { return SettingsFile("mimetypes"); }

	CTabRegistered* mPage = nullptr;
};

TEST_F(RegisteredTest, ThePresetFillsTheOutlineWithItsCounts)
{
	ASSERT_NE(OpenPage(), nullptr);
	EXPECT_EQ(Status(), " Top/Sub-level Types: 8/354");
	EXPECT_EQ(List()->FullListCountItems(), 362);
	// Top-level rows start collapsed.
	EXPECT_EQ(List()->CountItems(), 8);
	EXPECT_STREQ(CTabRegisteredProbe::Button(mPage)->Label(), "Update via Internet from IANA");
	EXPECT_FALSE(CTabRegisteredProbe::BusyBar(mPage)->IsBusy());
	EXPECT_TRUE(mPage->ListIsOutline());
	EXPECT_FALSE(mPage->ListIsEmpty());
	EXPECT_FALSE(mPage->ListIsSelected());

	// Subtypes as full names in ascending byte order, under their top level.
	std::vector<std::string> rows = FullRows();
	auto text = std::find(rows.begin(), rows.end(), "text");
	ASSERT_NE(text, rows.end());
	EXPECT_EQ(std::vector<std::string>(text + 1, text + 4),
		(std::vector<std::string>{"text/calendar", "text/css", "text/directory"}));
	auto application = std::find(rows.begin(), rows.end(), "application");
	ASSERT_NE(application, rows.end());
	EXPECT_EQ(*(application + 1), "application/EDI-Consent");
	EXPECT_TRUE(std::is_sorted(text + 1, text + 31));
	EXPECT_EQ(Row(text - rows.begin())->OutlineLevel(), 0u);
	EXPECT_EQ(Row(text - rows.begin() + 1)->OutlineLevel(), 1u);
	EXPECT_STREQ(Row(text - rows.begin())->Date(), "2000-08-14");

	// The date column starts after the widest subtype text in the fixed font.
	float widest = 0;
	for (int32 index = 0; index < List()->FullListCountItems(); index++) {
		if (Row(index)->OutlineLevel() > 0)
			widest = std::max(widest, be_fixed_font->StringWidth(Row(index)->Text()));
	}
	EXPECT_FLOAT_EQ(CRegItem::mColumnWidth, widest);
}

TEST_F(RegisteredTest, TheOutlineIsMadeWhenThePageIsFirstShownAndLooksTheSame)
{
	// Out of sight at start, the page makes no rows yet; its counts are known.
	OpenWindow();
	mPage = PageAt<CTabRegistered>(1);
	EXPECT_EQ(Status(), " Top/Sub-level Types: 8/354");
	EXPECT_EQ(List()->FullListCountItems(), 0);

	// Shown, it holds every type with its date, collapsed, the dates in one
	// column; shown again, the same rows once.
	mWin->TabView()->Select(1);
	ASSERT_EQ(List()->FullListCountItems(), 362);
	EXPECT_EQ(List()->CountItems(), 8);
	std::vector<std::string> rows;
	float widest = 0;
	for (int32 index = 0; index < List()->FullListCountItems(); index++) {
		rows.push_back(std::string(Row(index)->Text()) + "|" + Row(index)->Date());
		EXPECT_EQ(strlen(Row(index)->Date()), 10u) << Row(index)->Text();
		if (Row(index)->OutlineLevel() > 0)
			widest = std::max(widest, be_fixed_font->StringWidth(Row(index)->Text()));
	}
	EXPECT_FLOAT_EQ(CRegItem::mColumnWidth, widest);
	EXPECT_EQ(rows.front(), "application|2000-09-11");
	mPage->ToClipboard(CTabBase::CPY_ALL);
	const std::string all = ClipboardText();
	mWin->TabView()->Select(0);
	mWin->TabView()->Select(1);
	EXPECT_EQ(List()->FullListCountItems(), 362);

	// The page's commands see the whole list before it was ever shown.
	OpenWindow();
	mPage = PageAt<CTabRegistered>(1);
	EXPECT_FALSE(mPage->ListIsEmpty());
	mPage->ToClipboard(CTabBase::CPY_ALL);
	EXPECT_EQ(ClipboardText(), all);

	// A reload out of sight (an update ending while another page is in
	// front) shows the new list's counts at once and its rows when shown.
	OpenWindow();
	mPage = PageAt<CTabRegistered>(1);
	WriteSettingsFile("mimetypes", "### text|2000-08-14\nplain|1999-07-30\n");
	mPage->Reload();
	EXPECT_EQ(Status(), " Top/Sub-level Types: 1/1");
	mWin->TabView()->Select(1);
	EXPECT_EQ(FullRows(), (std::vector<std::string>{"text", "text/plain"}));
	EXPECT_STREQ(Row(1)->Date(), "1999-07-30");
}

TEST_F(RegisteredTest, AWindowThatOpensOnThePageShowsItsRowsAtOnce)
{
	GPrefsMain->AddInt32("WIN:Main: Selected Tab", 1);
	OpenWindow();
	mPage = PageAt<CTabRegistered>(1);
	EXPECT_EQ(mWin->TabView()->Selection(), 1);
	EXPECT_EQ(List()->FullListCountItems(), 362);
	EXPECT_EQ(Status(), " Top/Sub-level Types: 8/354");
}

TEST_F(RegisteredTest, RowsDrawTheirNamesAndDatesInTheirColumns)
{
	OpenPage();
	const BRect bounds(0, 0, 599, 15);
	RowPicture picture(bounds);
	// frame 16 rows high: half 7; the text starts at 7, the date at
	// 14 + the column width (+ 10 on the top level).
	const int32 dateLeft = 14 + static_cast<int32>(CRegItem::mColumnWidth);
	struct Case {
		CRegItem row;
		int32 dateLeft;
		int dateInk;   // the darkest value in the date
	};
	Case cases[] = {
		{CRegItem("text", "2000-08-14", 0, false), dateLeft + 10, 0},
		{CRegItem("text/css", "1999-03-20", 1, true), dateLeft, 128},
		{CRegItem("text/tab-separated-values", "1999-03-20", 1, true), dateLeft, 128},
	};
	int32 subtypeDate = -1;
	for (Case& test : cases) {
		SCOPED_TRACE(test.row.Text());
		picture.Draw([&](BView* owner) { test.row.DrawItem(owner, bounds, true); });
		const int32 firstInk = picture.FirstInk(0);
		EXPECT_GE(firstInk, 7);
		EXPECT_LE(firstInk, 9);
		// Black text, bold on the top level and fixed below, before the date.
		EXPECT_LT(picture.Darkest(0, dateLeft - 1).red, 60);
		const BFont* font = test.row.OutlineLevel() == 0 ? be_bold_font : be_fixed_font;
		EXPECT_NEAR(picture.LastInk(dateLeft - 1), 7 + font->StringWidth(test.row.Text()), 3);
		const int32 dateInk = picture.FirstInk(test.dateLeft - 1);
		EXPECT_NEAR(dateInk, test.dateLeft, 2);
		const rgb_color date = picture.Darkest(test.dateLeft - 1, bounds.IntegerWidth());
		EXPECT_NEAR(date.red, test.dateInk, 12);
		EXPECT_EQ(date.red, date.green);
		if (test.row.OutlineLevel() > 0) {
			if (subtypeDate >= 0) {
				EXPECT_EQ(dateInk, subtypeDate);
			}
			subtypeDate = dateInk;
		}
	}

	CRegItem selected("text", "2000-08-14", 0, false);
	selected.Select();
	picture.Draw([&](BView* owner) { selected.DrawItem(owner, bounds, false); });
	EXPECT_EQ(picture.At(bounds.IntegerWidth(), 0), RGB_SELECTION);
}

namespace {

// The width of the last run of ink in a picture (the date), where four white
// columns end a run; 0 without ink.
int32 LastRunWidth(const RowPicture& picture, int32 right)
{
	const int32 last = picture.LastInk(right);
	int32 first = last;
	for (int32 x = last - 1; x >= 0 && x >= first - 4; x--) {
		if (picture.FirstInk(x) == x)
			first = x;
	}
	return last < 0 ? 0 : last - first + 1;
}

}

TEST_F(RegisteredTest, TheDatesStayInSightInTheDefaultWindow)
{
	// The first top-level row and the longest name of the built-in list,
	// drawn as wide as the list is in the default window: every date is
	// whole and inside, the longest name is cut instead.
	OpenPage();
	mPage->CollapseExpand(false);
	const float visible = List()->Bounds().Width();
	ASSERT_LT(visible, 600);
	CRegItem* longest = Row(0);
	for (int32 index = 0; index < List()->FullListCountItems(); index++) {
		if (strlen(Row(index)->Text()) > strlen(longest->Text()))
			longest = Row(index);
	}
	for (CRegItem* row : {Row(0), longest}) {
		SCOPED_TRACE(row->Text());
		const float indent = (row->OutlineLevel() + 1) * BOutlineListView::LATCH_WIDTH;
		const float height = row->Height() - 1;
		const BRect wideBounds(0, 0, 1999, height);
		RowPicture wide(wideBounds);
		wide.Draw([&](BView* owner) { row->DrawItem(owner, BRect(indent, 0, 1999, height), true); });
		const BRect bounds(0, 0, visible, height);
		RowPicture shown(bounds);
		shown.Draw([&](BView* owner) { row->DrawItem(owner, BRect(indent, 0, visible, height), true); });

		const int32 dateWidth = LastRunWidth(wide, 1999);
		EXPECT_GT(dateWidth, 30);
		EXPECT_NEAR(LastRunWidth(shown, int32(visible)), dateWidth, 1);
		EXPECT_LT(shown.LastInk(int32(visible)), int32(visible) - 2);
	}
	// Nothing is left to scroll sideways to.
	float low, high;
	List()->ScrollBar(B_HORIZONTAL)->GetRange(&low, &high);
	EXPECT_EQ(high, 0);
}

TEST_F(RegisteredTest, CollapseExpandAndTheClipboard)
{
	OpenPage();
	mPage->ToClipboard(CTabBase::CPY_SELECTED);
	EXPECT_EQ(ClipboardText(), "");

	mPage->CollapseExpand(false);
	EXPECT_EQ(List()->CountItems(), 362);
	mPage->CollapseExpand(true);
	EXPECT_EQ(List()->CountItems(), 8);

	// All rows, also those under collapsed ones, a separator before every
	// top-level row but the first.
	std::string all;
	std::string shown;
	for (int32 index = 0; index < List()->FullListCountItems(); index++) {
		const bool top = Row(index)->OutlineLevel() == 0;
		const std::string line = (top && index > 0 ? std::string(LINE) : "")
			+ Row(index)->Text() + "\n";
		all += line;
		if (top)
			shown += line;
	}
	mPage->ToClipboard(CTabBase::CPY_ALL);
	EXPECT_EQ(ClipboardText(), all);
	mPage->ToClipboard(CTabBase::CPY_DISPLAYED);
	EXPECT_EQ(ClipboardText(), shown);
	EXPECT_EQ(shown.rfind("application\n" + std::string(LINE) + "audio\n", 0), 0u);

	List()->Select(1);
	EXPECT_TRUE(mPage->ListIsSelected());
	mPage->ToClipboard(CTabBase::CPY_SELECTED);
	EXPECT_EQ(ClipboardText(), "audio\n");
}

TEST_F(RegisteredTest, TheLongestNamesAreShownWhole)
{
	// The longest names the syntax test lets into the list.
	const std::string top(127, 't');
	const std::string sub(127, 's');
	WriteSettingsFile("mimetypes",
		"### " + top + "|2000-08-14\n" + sub + "|2001-01-01\nplain|1999-07-30\n");
	OpenPage();
	EXPECT_EQ(Status(), " Top/Sub-level Types: 1/2");
	EXPECT_EQ(FullRows(), (std::vector<std::string>{top, top + "/plain", top + "/" + sub}));
}

TEST_F(RegisteredTest, AnUpdateFromTheButtonReloadsTheOutline)
{
	MakeArchive(mTemp->Path() + "/ftp", 0);
	FtpServer server(mTemp->Path() + "/ftp", "anonymous", 0);
	ASSERT_GT(server.Port(), 0);
	OpenPage();
	UseServer(server.Port());

	Press();
	ASSERT_TRUE(Wait([this] {
		return !mPage->ThreadRuns() && QFile::exists(QString::fromStdString(MimeTypesFile()));
	}));

	EXPECT_STREQ(CTabRegisteredProbe::Button(mPage)->Label(), "Update via Internet from IANA");
	EXPECT_FALSE(CTabRegisteredProbe::BusyBar(mPage)->IsBusy());
	EXPECT_EQ(Status(), " Top/Sub-level Types: 2/4, from 127.0.0.1:" + std::to_string(server.Port())
		+ " over FTP");
	std::vector<std::string> rows = FullRows();
	EXPECT_EQ(std::multiset<std::string>(rows.begin(), rows.end()),
		(std::multiset<std::string>{"application", "application/octet-stream",
			"application/zip", "text", "text/html", "text/plain"}));
	for (int32 index = 0; index < List()->FullListCountItems(); index++) {
		EXPECT_STREQ(Row(index)->Date(), Row(index)->OutlineLevel() == 0 ? "1999-12-31"
			: "2001-03-04") << Row(index)->Text();
	}
}

TEST_F(RegisteredTest, AStopInTheMiddleKeepsTheOldList)
{
	MakeArchive(mTemp->Path() + "/ftp", 60);
	FtpServer server(mTemp->Path() + "/ftp", "anonymous", 0.1);
	ASSERT_GT(server.Port(), 0);
	const std::string old = "### text|2000-08-14\nplain|1999-07-30\n";
	WriteSettingsFile("mimetypes", old);
	OpenPage();
	UseServer(server.Port());
	EXPECT_EQ(Status(), " Top/Sub-level Types: 1/1");

	Press();
	// Stop once the run is well under way: two types found.
	ASSERT_TRUE(WaitUntilFound(2)) << Status();
	EXPECT_STREQ(CTabRegisteredProbe::Button(mPage)->Label(), "Stop updating");
	EXPECT_TRUE(CTabRegisteredProbe::BusyBar(mPage)->IsBusy());
	Press();
	ASSERT_TRUE(Wait([this] { return !mPage->ThreadRuns(); }));

	EXPECT_STREQ(CTabRegisteredProbe::Button(mPage)->Label(), "Update via Internet from IANA");
	EXPECT_FALSE(CTabRegisteredProbe::BusyBar(mPage)->IsBusy());
	EXPECT_EQ(Status(), " Top/Sub-level Types: 1/1");
	EXPECT_EQ(FullRows(), (std::vector<std::string>{"text", "text/plain"}));
	EXPECT_EQ(mTemp->Read(MimeTypesFile()), old);

	// No second toggle follows a stop from the button.
	Wait([] { return false; }, 200);
	EXPECT_FALSE(mPage->ThreadRuns());
}

TEST_F(RegisteredTest, ClosingTheWindowStopsARunningUpdate)
{
	MakeArchive(mTemp->Path() + "/ftp", 60);
	FtpServer server(mTemp->Path() + "/ftp", "anonymous", 0.1);
	ASSERT_GT(server.Port(), 0);
	OpenPage();
	UseServer(server.Port());

	Press();
	ASSERT_TRUE(WaitUntilFound(1)) << Status();
	CloseWindow();
	EXPECT_FALSE(QFile::exists(QString::fromStdString(MimeTypesFile())));
}

TEST_F(RegisteredTest, AFailedRunSaysSoAndKeepsTheList)
{
	struct Case {
		const char* what;
		const char* mode;
		bool archive;
	};
	const Case cases[] = {
		{"a refused log-in", "closed", true},
		{"a server without the archive", "anonymous", false},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		const std::string root = mTemp->Path() + "/ftp-" + test.mode;
		QDir().mkpath(QString::fromStdString(root));
		if (test.archive)
			MakeArchive(root, 0);
		FtpServer server(root, test.mode, 0);
		ASSERT_GT(server.Port(), 0);
		OpenPage();
		UseServer(server.Port());

		Press();
		ASSERT_TRUE(Wait([this] { return Status() == " Can't connect to Server!"; }))
			<< Status();
		EXPECT_FALSE(mPage->ThreadRuns());
		EXPECT_EQ(List()->FullListCountItems(), 362);
		EXPECT_STREQ(CTabRegisteredProbe::Button(mPage)->Label(), "Update via Internet from IANA");
		EXPECT_FALSE(QFile::exists(QString::fromStdString(MimeTypesFile())));
		CloseWindow();
	}
}

TEST_F(RegisteredTest, AnHttpsUpdateFromTheButtonThenAnUpToDateOne)
{
	if (!TestCa::Trusted())
		GTEST_SKIP() << "needs root for a private mount namespace that trusts the test CA";
	const RegistryDocument doc = MakeRegistryDocument();
	HttpsServer server("trusted", mTemp->Write("registry.xml", doc.mXml));
	ASSERT_GT(server.Port(), 0);
	OpenPage();
	UseUrl(server.Url("/registry.xml"), "auto");

	const std::string counts = " Top/Sub-level Types: " + std::to_string(doc.mTypes) + "/"
		+ std::to_string(doc.mSubtypes);
	Press();
	ASSERT_TRUE(WaitForStatus(counts + ", from 127.0.0.1 over HTTPS")) << Status();
	EXPECT_FALSE(mPage->ThreadRuns());
	EXPECT_EQ(mTemp->Read(MimeTypesFile()), doc.mList);
	EXPECT_EQ(List()->FullListCountItems(), doc.mTypes + doc.mSubtypes);
	EXPECT_STREQ(Row(0)->Text(), "application");
	EXPECT_STREQ(Row(0)->Date(), "2025-11-30");
	EXPECT_STREQ(CTabRegisteredProbe::Button(mPage)->Label(), "Update via Internet from IANA");

	Press();
	ASSERT_TRUE(WaitForStatus(counts + ", up to date at 127.0.0.1")) << Status();
	EXPECT_EQ(mTemp->Read(MimeTypesFile()), doc.mList);
}

TEST_F(RegisteredTest, AFailedHttpsUpdateNamesItsCauseAndClosingStopsARun)
{
	if (!TestCa::Trusted())
		GTEST_SKIP() << "needs root for a private mount namespace that trusts the test CA";
	const RegistryDocument doc = MakeRegistryDocument();
	const std::string document = mTemp->Write("registry.xml", doc.mXml);
	HttpsServer stranger("stranger", document);
	HttpsServer trusted("trusted", document);
	ASSERT_GT(stranger.Port(), 0);
	ASSERT_GT(trusted.Port(), 0);
	OpenPage();
	UseUrl(stranger.Url("/registry.xml"), "https");

	Press();
	ASSERT_TRUE(WaitForStatus(" HTTPS update failed: the server's certificate is not trusted"))
		<< Status();
	EXPECT_FALSE(mPage->ThreadRuns());
	EXPECT_EQ(List()->FullListCountItems(), 362);
	EXPECT_FALSE(QFile::exists(QString::fromStdString(MimeTypesFile())));

	// A run in the middle of a slow download ends with the window.
	UseUrl(trusted.Url("/slow.xml"), "https");
	Press();
	ASSERT_TRUE(Wait([this] { return mPage->ThreadRuns(); }));
	Wait([] { return false; }, 300);
	EXPECT_TRUE(CTabRegisteredProbe::BusyBar(mPage)->IsBusy());
	CloseWindow();
	EXPECT_FALSE(QFile::exists(QString::fromStdString(MimeTypesFile())));
}

}
