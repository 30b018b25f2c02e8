// The main window in the offscreen platform: its layout and limits, the
// background's tiles running into the tab strip, the menu bar with its
// shortcuts and enabling rules, and every command reaching its page.
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QAccessible>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "app/CApplication.h"
#include "app/CWin.h"
#include "checker/CTabIllegal.h"
#include "checker/CVolumeItem.h"
#include "common/BuildConfig.h"
#include "common/Constants.h"
#include "common/MessageCodes.h"
#include "conversion/CConvList.h"
#include "conversion/CTabConversion.h"
#include "findings/CListItem.h"
#include "findings/CListView.h"
#include "platform/app/BMessage.h"
#include "platform/interface/BBox.h"
#include "platform/interface/BButton.h"
#include "platform/interface/BCheckBox.h"
#include "platform/interface/BFont.h"
#include "platform/interface/BMenu.h"
#include "platform/interface/BMenuBar.h"
#include "platform/interface/BMenuItem.h"
#include "platform/interface/BOutlineListView.h"
#include "platform/interface/BScrollView.h"
#include "platform/interface/BTextControl.h"
#include "platform/interface/BTextView.h"
#include "platform/interface/ViewWidget.h"
#include "registered/CRegItem.h"
#include "registered/CTabRegistered.h"
#include "settings/CPrefs.h"
#include "tabs/CTabView.h"
#include "tests/app/ShellTest.h"
#include "tests/app/UrlRecorder.h"
#include "tests/common/CTabConversionProbe.h"
#include "tests/common/CTabIllegalProbe.h"
#include "tests/common/CTabRegisteredProbe.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/LoopMount.h"
#include "tests/common/ScaleTwo.h"

using namespace shelltest;

namespace {

// Before any thread starts: the mounts of these tests are seen by no one else.
const bool GPrivateMounts = (UsePrivateMounts(), true);

// A window as a first start builds it, without the event loop's Run: the
// test thread is the GUI thread and takes the window's lock like it.
class WindowTest : public testing::Test {
protected:
	void SetUp() override
	{
		ForgetSettings();
		GApp->ReadyToRun();
		mWin = LastWindow();
		ASSERT_NE(mWin, nullptr);
		Pump();
	}

	void TearDown() override
	{
		if (mWin == nullptr)
			return;
		mWin->Lock();
		mWin->SaveAndStop();
		mWin->Quit();
		mWin->Unlock();
		Pump();
	}

	template <class Page>
	Page* PageAt(int32 index)
	{
		return dynamic_cast<Page*>(mWin->TabView()->TabAt(index)->View());
	}

	CTabIllegal* Checker() { return PageAt<CTabIllegal>(0); }
	CTabRegistered* Registered() { return PageAt<CTabRegistered>(1); }
	CTabConversion* Conversion() { return PageAt<CTabConversion>(2); }

	void Select(int32 tab)
	{
		mWin->Lock();
		mWin->TabView()->Select(tab);
		mWin->Unlock();
		Pump();
	}

	// Selects a row of a page's list as a click does: with the window locked.
	void SelectRow(BListView* list, int32 index)
	{
		mWin->Lock();
		list->Select(index);
		mWin->Unlock();
	}

	// Fills the rules page's two fields, with the window locked.
	void SetRuleFields(const char* from, const char* to)
	{
		mWin->Lock();
		CTabConversionProbe::FromControl(Conversion())->SetText(from);
		CTabConversionProbe::ToControl(Conversion())->SetText(to);
		mWin->Unlock();
	}

	// The window made active, as keys typed into it need; false when the
	// desktop would not.
	static bool Activated(QWidget* native)
	{
		native->activateWindow();
		return QTest::qWaitForWindowActive(native);
	}

	// Posts the command to the window and lets the event loop deliver it.
	void Send(uint32 code)
	{
		mWin->PostMessage(code);
		Pump();
	}

	BMenuItem* Item(const char* label)
	{
		for (int32 i = 0; i < mWin->MenuBar()->CountItems(); i++) {
			if (BMenuItem* item = FindIn(mWin->MenuBar()->SubmenuAt(i), label))
				return item;
		}
		return nullptr;
	}

	static BMenuItem* FindIn(BMenu* menu, const char* label)
	{
		for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++) {
			BMenuItem* item = menu->ItemAt(i);
			if (strcmp(item->Label(), label) == 0)
				return item;
			if (BMenuItem* inner = FindIn(item->Submenu(), label))
				return inner;
		}
		return nullptr;
	}

	// The enabled state of the five entries the pages decide on, in the
	// order Collapse, Expand, Selected, Displayed, All.
	std::vector<bool> Enabled()
	{
		mWin->Lock();
		mWin->MenusBeginning();
		mWin->Unlock();
		std::vector<bool> enabled;
		for (const char* label : {"Collapse List", "Expand List", "Selected Item",
				 "Displayed Items", "All Items"})
			enabled.push_back(Item(label)->IsEnabled());
		return enabled;
	}

	CWin* mWin = nullptr;
};

std::string ClipboardText()
{
	return QApplication::clipboard()->text().toStdString();
}

int CountLines(const std::string& text)
{
	int lines = 0;
	for (char c : text)
		lines += c == '\n';
	return lines;
}

}

TEST_F(WindowTest, IsBuiltWithItsNumbers)
{
	mWin->Lock();
	const BRect bounds = mWin->Bounds();
	BView* background = mWin->ChildAt(0);
	ASSERT_NE(background, nullptr);
	EXPECT_EQ(background->Frame(), bounds);
	EXPECT_EQ(background->ChildAt(0), mWin->MenuBar());
	EXPECT_STREQ(mWin->MenuBar()->Name(), "MenuBar");

	CTabView* strip = mWin->TabView();
	EXPECT_STREQ(strip->Name(), "tab_view");
	EXPECT_EQ(strip->Parent(), background);
	const float top = 2 * BORDER + BORDER + mWin->MenuBar()->Bounds().bottom + 1;
	EXPECT_EQ(strip->Frame(), BRect(10, top, bounds.right - 10, bounds.bottom - 10));

	ASSERT_EQ(strip->CountTabs(), 3);
	const char* labels[] = {"Illegal MIME Types", "Registered MIME Types", "Auto-Conversion"};
	for (int32 i = 0; i < 3; i++)
		EXPECT_STREQ(strip->TabAt(i)->Label(), labels[i]);
	EXPECT_NE(Checker(), nullptr);
	EXPECT_NE(Registered(), nullptr);
	EXPECT_NE(Conversion(), nullptr);
	EXPECT_EQ(mWin->CurrentTab(), static_cast<CTabBase*>(Checker()));

	// The three tabs and 75 pixels, 300 high, or more where a page needs it
	// (WindowTest.AtItsSmallestEveryPageShowsEveryControlWhole).
	float minWidth, maxWidth, minHeight, maxHeight;
	mWin->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
	EXPECT_GE(minWidth, strip->TabFrame(2).right + 75);
	// 99999 asked for; the desktop may cap it at its own largest window.
	EXPECT_GE(maxWidth, 32766);
	EXPECT_GE(minHeight, 300);
	EXPECT_GE(maxHeight, 32766);
	mWin->ResizeTo(10, 10);
	EXPECT_EQ(mWin->Frame().Width(), minWidth);
	EXPECT_EQ(mWin->Frame().Height(), minHeight);
	mWin->Unlock();
}

namespace {

// The label of a button, check box, text field or box fits the room the
// control gives it.
void ExpectLabelWhole(BView* view)
{
	float wanted = 0, height = 0;
	const char* label = nullptr;
	if (auto* box = dynamic_cast<BBox*>(view)) {
		label = box->Label();
		if (label != nullptr)
			box->GetPreferredSize(&wanted, &height);
	} else if (auto* field = dynamic_cast<BTextControl*>(view)) {
		EXPECT_LE(field->StringWidth(field->Label()), field->Divider()) << field->Label();
		return;
	} else if (auto* control = dynamic_cast<BControl*>(view)) {
		label = control->Label();
		if (*label != '\0')
			control->GetPreferredSize(&wanted, &height);
		EXPECT_GE(view->Bounds().Height() + 1, height) << label << " is cut below";
	}
	EXPECT_LE(wanted, view->Bounds().Width() + 1) << label << " is cut";
}

// Every shown child of the view lies inside it and covers no other, and its
// label is whole; the same down the tree, but not among the rows a view
// scrolls through. Views placed edge to edge share their edge's pixels (a
// box's options, a button on the page's last row): one pixel is no overlap.
void ExpectWholeAndApart(BView* view)
{
	ExpectLabelWhole(view);
	if (view->ScrollBar(B_VERTICAL) != nullptr || view->ScrollBar(B_HORIZONTAL) != nullptr)
		return;
	const BRect bounds = view->Bounds();
	std::vector<BView*> shown;
	for (int32 i = 0; i < view->CountChildren(); i++)
		if (!view->ChildAt(i)->IsHidden())
			shown.push_back(view->ChildAt(i));
	for (size_t i = 0; i < shown.size(); i++) {
		const BRect frame = shown[i]->Frame().InsetByCopy(1, 1);
		EXPECT_TRUE(bounds.Contains(frame)) << view->Name() << ": child " << i << " is cut off";
		for (size_t j = i + 1; j < shown.size(); j++)
			EXPECT_FALSE(frame.Intersects(shown[j]->Frame()))
				<< view->Name() << ": children " << i << " and " << j << " overlap";
		ExpectWholeAndApart(shown[i]);
	}
}

}

TEST_F(WindowTest, AtItsSmallestEveryPageShowsEveryControlWhole)
{
	float minWidth, maxWidth, minHeight, maxHeight;
	mWin->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
	// Asked for by another program, as happens with no window manager: the
	// window goes back to its limits.
	mWin->NativeWidget()->windowHandle()->resize(200, 200);
	Pump();
	Pump();
	mWin->Lock();
	EXPECT_EQ(mWin->Bounds().Width(), minWidth);
	EXPECT_EQ(mWin->Bounds().Height(), minHeight);
	mWin->Unlock();
	for (int32 page = 0; page < 3; page++) {
		SCOPED_TRACE(mWin->TabView()->TabAt(page)->Label());
		Select(page);
		mWin->Lock();
		ExpectWholeAndApart(mWin->CurrentTab());
		mWin->Unlock();
	}
}

// The program's fonts are the desktop's at the screen's dots per inch, so a
// larger setting (QT_FONT_DPI, the desktop's Xft.dpi) enlarges them, or with
// Qt's scaling makes every point more pixels. The runs at 144 dots per inch
// on a real X server (tests/app/CMakeLists.txt) check here that the setting
// took, and the layout tests then run at it.
TEST_F(WindowTest, TheProgramsFontsFollowTheScreensDotsPerInch)
{
	const QScreen* screen = QGuiApplication::primaryScreen();
	ASSERT_NE(screen, nullptr);
	const int asked = qEnvironmentVariableIntValue("QT_FONT_DPI");
	if (asked > 0) {
		EXPECT_DOUBLE_EQ(screen->logicalDotsPerInch() * screen->devicePixelRatio(), asked);
	}
	const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
	EXPECT_NEAR(be_plain_font->Size(), desktop.pointSizeF() * screen->logicalDotsPerInch() / 72, 1);
}

TEST_F(WindowTest, TheRegisteredPagesFailureIsReadWhole)
{
	Select(1);
	QPlainTextEdit* status = CTabRegisteredProbe::Status(Registered())->NativeWidget()->findChild<QPlainTextEdit*>();
	ASSERT_NE(status, nullptr);
	struct Case {
		const char* text;
		bool fits;
	};
	const Case cases[] = {
		{" Can't connect to Server! (HTTPS: Host www.iana.org not found)", true},
		{" Can't connect to Server! (HTTPS: The issuer certificate of a locally looked up "
		 "certificate could not be found; the host name did not match any of the valid hosts "
		 "for this certificate)", false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		mWin->Lock();
		Registered()->ShowState(c.text);
		mWin->Unlock();
		Pump();
		QTextCursor end(status->document());
		end.movePosition(QTextCursor::End);
		// In the default window the end of the text is in sight: it wraps.
		if (c.fits) {
			EXPECT_LE(status->cursorRect(end).bottom(), status->viewport()->height());
			EXPECT_LE(status->cursorRect(end).right(), status->viewport()->width());
			EXPECT_TRUE(status->toolTip().isEmpty());
		} else {
			// Too long even so: the tip and the screen reader have it whole.
			EXPECT_EQ(status->toolTip(), c.text);
			EXPECT_EQ(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Description),
				c.text);
		}
	}
}

namespace {

// While it lives, the desktop's colours are those of a dark palette.
class DarkPalette {
public:
	DarkPalette()
	{
		for (const Colour& colour : COLOURS) {
			mOld.push_back(ui_color(colour.which));
			set_ui_color(colour.which, colour.color);
		}
	}
	~DarkPalette()
	{
		for (size_t i = 0; i < std::size(COLOURS); i++)
			set_ui_color(COLOURS[i].which, mOld[i]);
	}

private:
	struct Colour {
		color_which which;
		rgb_color color;
	};
	static constexpr Colour COLOURS[] = {
		{B_PANEL_BACKGROUND_COLOR, {49, 54, 59, 255}},
		{B_PANEL_TEXT_COLOR, {239, 240, 241, 255}},
		{B_LIST_BACKGROUND_COLOR, {35, 38, 41, 255}},
		{B_LIST_ITEM_TEXT_COLOR, {239, 240, 241, 255}},
		{B_DOCUMENT_BACKGROUND_COLOR, {35, 38, 41, 255}},
		{B_DOCUMENT_TEXT_COLOR, {239, 240, 241, 255}},
	};
	std::vector<rgb_color> mOld;
};

int Lightness(QRgb pixel)
{
	return (qRed(pixel) * 299 + qGreen(pixel) * 587 + qBlue(pixel) * 114) / 1000;
}

// The lightest pixel of a row of a picture between two columns.
int LightestIn(const QImage& image, int y, int from, int to)
{
	int lightest = 0;
	for (int x = from; x <= to; x++)
		lightest = std::max(lightest, Lightness(image.pixel(x, y)));
	return lightest;
}

}

TEST_F(WindowTest, ADarkPaletteMakesTheListsTextsAndBackgroundDark)
{
	DarkPalette dark;
	// A window made under that palette.
	mWin->Lock();
	mWin->SaveAndStop();
	mWin->Quit();
	mWin->Unlock();
	Pump();
	GApp->ReadyToRun();
	mWin = LastWindow();
	ASSERT_NE(mWin, nullptr);
	Pump();

	CListView* list = CTabIllegalProbe::List(Checker());
	mWin->Lock();
	list->AddListItem(CListItem::eFile, "text/bogus", "/data/bogus.txt", static_cast<BBitmap*>(nullptr));
	list->ExpandAll();
	Checker()->ShowState(" Tested 1 file in 0 folders");
	const BRect group = list->ItemFrame(0);
	const BRect file = list->ItemFrame(1);
	font_height metrics;
	list->GetFontHeight(&metrics);
	mWin->Unlock();
	Pump();

	// The rows: dark where nothing is drawn, light where their text is.
	const QImage rows = list->NativeWidget()->grab().toImage();
	for (const BRect& row : {group, file}) {
		const int middle = int(row.bottom - std::ceil(metrics.descent) - std::floor(metrics.ascent / 2));
		EXPECT_LT(Lightness(rows.pixel(int(row.right) - 2, middle)), 64) << "row at " << row.top;
		EXPECT_GT(LightestIn(rows, middle, 24, int(row.right)), 160) << "row at " << row.top;
	}
	// The status text: light on dark.
	QWidget* info = CTabIllegalProbe::InfoView(Checker())->NativeWidget();
	const QImage status = info->grab().toImage();
	EXPECT_LT(Lightness(status.pixel(status.width() - 2, status.height() - 2)), 64);
	int lightest = 0;
	for (int y = 0; y < status.height(); y++)
		lightest = std::max(lightest, LightestIn(status, y, 0, status.width() - 1));
	EXPECT_GT(lightest, 160);
	// The volume area's empty part below its rows.
	QWidget* volumes = CTabIllegalProbe::VolumeScroll(Checker())->Target()->NativeWidget();
	const QImage area = volumes->grab().toImage();
	EXPECT_LT(Lightness(area.pixel(area.width() / 2, area.height() - 3)), 64);
	// No light picture behind the window: its margin is the panel's colour.
	const QImage window = mWin->NativeWidget()->grab().toImage();
	EXPECT_EQ(QColor(window.pixel(2, window.height() - 3)), QColor(49, 54, 59));
}

namespace {

// Every (role, name) of the accessible tree under an object.
void CollectAccessible(QAccessibleInterface* part, std::vector<std::pair<QAccessible::Role, QString>>* seen)
{
	if (part == nullptr)
		return;
	seen->push_back({part->role(), part->text(QAccessible::Name)});
	for (int i = 0; i < part->childCount(); i++)
		CollectAccessible(part->child(i), seen);
}

}

TEST_F(WindowTest, EveryPageTellsScreenReadersItsControls)
{
	typedef std::pair<QAccessible::Role, QString> Part;
	struct Case {
		int32 page;
		std::vector<Part> parts;
	};
	const Case cases[] = {
		{0, {{QAccessible::Pane, "Illegal MIME Types"}, {QAccessible::Tree, "Illegal MIME Types"},
			{QAccessible::List, "Volumes"},
			{QAccessible::Button, "Check for illegal MIME Types"}, {QAccessible::Animation, ""},
			{QAccessible::Grouping, "Check"}, {QAccessible::Grouping, "Automatic"},
			{QAccessible::CheckBox, "Supported Types"}, {QAccessible::CheckBox, "Application Signatures"},
			{QAccessible::CheckBox, "Case Sensitive"}, {QAccessible::CheckBox, "Identify"},
			{QAccessible::CheckBox, "Conversion"}, {QAccessible::StaticText, ""}}},
		{1, {{QAccessible::Pane, "Registered MIME Types"}, {QAccessible::Tree, "Registered MIME Types"},
			{QAccessible::Button, "Update via Internet from IANA"}, {QAccessible::Animation, ""}}},
		{2, {{QAccessible::Pane, "Auto-Conversion"}, {QAccessible::List, "Auto-Conversion"},
			{QAccessible::EditableText, "From:"}, {QAccessible::EditableText, "To:"},
			{QAccessible::Button, "Add"}, {QAccessible::Button, "Start Conversion"}}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.page);
		Select(c.page);
		std::vector<Part> seen;
		CollectAccessible(QAccessible::queryAccessibleInterface(mWin->NativeWidget()), &seen);
		for (const Part& part : c.parts)
			EXPECT_NE(std::find(seen.begin(), seen.end(), part), seen.end())
				<< "role " << part.first << " named \"" << part.second.toStdString() << "\"";
		// The tab list, with a tab per page, the shown one selected.
		QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(mWin->TabView()->NativeWidget());
		ASSERT_EQ(strip->role(), QAccessible::PageTabList);
		EXPECT_TRUE(strip->child(c.page)->state().selected);
		EXPECT_EQ(strip->child(c.page)->text(QAccessible::Name), mWin->TabView()->TabAt(c.page)->Label());
	}
	// A row of the registered types is a child of its tree, named by its type.
	Select(1);
	BOutlineListView* types = CTabRegisteredProbe::List(Registered());
	QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(types->NativeWidget());
	ASSERT_NE(tree, nullptr);
	mWin->Lock();
	const int32 rows = types->CountItems();
	const QString first = rows > 0 ? QString::fromUtf8(static_cast<CRegItem*>(types->ItemAt(0))->Text()) : "";
	mWin->Unlock();
	ASSERT_GT(rows, 0);
	EXPECT_EQ(tree->childCount(), rows);
	EXPECT_TRUE(tree->child(0)->text(QAccessible::Name).startsWith(first));
}

TEST_F(WindowTest, TheDesktopKnowsTheProgramByItsEntryAndItsIcon)
{
	EXPECT_EQ(QGuiApplication::desktopFileName(), PROGRAM_APP_ID);
	// Not installed, the icon is the program's own: the shield of the large
	// icon resource, blue in the middle, transparent in the corners.
	const QImage icon = QGuiApplication::windowIcon().pixmap(32, 32).toImage();
	ASSERT_FALSE(icon.isNull());
	EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
	const QColor shield = icon.pixelColor(6 * icon.width() / 32, 15 * icon.height() / 32);
	EXPECT_GT(shield.blue(), shield.red() + 60);
}

TEST_F(WindowTest, BackgroundTilesRunIntoTheTabStripWithoutASeam)
{
	const QImage tile(":/typewarden/name/ImgBackground");
	ASSERT_FALSE(tile.isNull());
	ASSERT_EQ(tile.width(), 110);

	mWin->Lock();
	const BRect strip = mWin->TabView()->Frame();
	const BRect lastTab = mWin->TabView()->TabFrame(2);
	const float tabHeight = mWin->TabView()->TabHeight();
	mWin->Unlock();
	const QImage shot = mWin->NativeWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);

	// A row through the tab row, right of the last tab: the strip shows the
	// picture there, the background beyond the strip's right edge. Every
	// pixel must be the tile's pixel at its place in the window.
	const int y = int(strip.top + std::floor(tabHeight / 2));
	const int from = int(strip.left + lastTab.right + 4);
	const int to = int(strip.right + BORDER * 2 - 1);
	ASSERT_LT(from, int(strip.right));
	int mismatches = 0;
	for (int x = from; x <= to; x++) {
		if (shot.pixel(x, y) != tile.convertToFormat(QImage::Format_RGB32).pixel(x % 110, y % 110))
			mismatches++;
	}
	EXPECT_EQ(mismatches, 0) << "row " << y << " from x " << from << " to " << to;

	// And a column through the strip's top edge, left of the first tab's
	// outline is not needed: the margin between the menu bar and the strip.
	const int x = int(strip.right - 3);
	mismatches = 0;
	for (int row = int(strip.top - BORDER); row < int(strip.top + 3); row++) {
		if (shot.pixel(x, row) != tile.convertToFormat(QImage::Format_RGB32).pixel(x % 110, row % 110))
			mismatches++;
	}
	EXPECT_EQ(mismatches, 0) << "column " << x;

	// At two pixels a point the window shows the finer tile, pixel for
	// pixel, also across the strip's edge; its steps fall inside points too.
	const QImage fine = QImage(":/typewarden/name/ImgBackground@2x").convertToFormat(QImage::Format_RGB32);
	ASSERT_EQ(fine.width(), 220);
	const QImage scaled = drawn_at_scale_two(mWin->NativeWidget());
	const int top = int(strip.top - BORDER);
	mismatches = 0;
	for (int px = 2 * from; px <= 2 * to + 1; px++) {
		for (int py = 2 * top; py <= 2 * y + 1; py++) {
			if (scaled.pixel(px, py) != fine.pixel(px % 220, py % 220))
				mismatches++;
		}
	}
	EXPECT_EQ(mismatches, 0) << "at scale 2, rows " << top << " to " << y << ", x " << from
		<< " to " << to;
	EXPECT_GT(share_of_steps_inside_points(scaled, from, top, to - from + 1, y - top + 1), 0.25);
}

TEST_F(WindowTest, MenuBarFollowsTheTable)
{
	struct Entry {
		const char* label;
		uint32 code;
		char shortcut;
		uint32 modifiers;
		bool toApplication;
	};
	const Entry entries[] = {
		{"Quit", B_QUIT_REQUESTED, 'Q', 0, true},
		{"Collapse List", MSG_COLLAPSE, 'C', B_SHIFT_KEY, false},
		{"Expand List", MSG_EXPAND, 'E', B_SHIFT_KEY, false},
		{"Selected Item", MSG_COPY_SELECTED, 'S', 0, false},
		{"Displayed Items", MSG_COPY_DISPLAYED, 'D', 0, false},
		{"All Items", MSG_COPY_ALL, 'A', 0, false},
		{"About…", B_ABOUT_REQUESTED, 'I', 0, true},
		{"Contact the Author…", MSG_MAIL, 0, 0, false},
		{"About", MSG_HELP_ABOUT, 0, 0, false},
		{"Installation", MSG_HELP_INSTALLATION, 0, 0, false},
		{"Usage", MSG_HELP_USAGE, 0, 0, false},
		{"MIME Guideline", MSG_HELP_GUIDELINE, 0, 0, false},
		{"Author", MSG_HELP_AUTHOR, 0, 0, false},
		{"Legal Stuff", MSG_HELP_LEGAL, 0, 0, false},
		{"Todo", MSG_HELP_TODO, 0, 0, false},
		{"History", MSG_HELP_HISTORY, 0, 0, false},
	};
	BMenuBar* bar = mWin->MenuBar();
	ASSERT_EQ(bar->CountItems(), 3);
	EXPECT_STREQ(bar->ItemAt(0)->Label(), "File");
	EXPECT_STREQ(bar->ItemAt(1)->Label(), "List");
	EXPECT_STREQ(bar->ItemAt(2)->Label(), "Help");
	for (const Entry& entry : entries) {
		SCOPED_TRACE(entry.label);
		BMenuItem* item = Item(entry.label);
		ASSERT_NE(item, nullptr);
		ASSERT_NE(item->Message(), nullptr);
		EXPECT_EQ(item->Message()->what, entry.code);
		uint32 modifiers = 0;
		EXPECT_EQ(item->Shortcut(&modifiers), entry.shortcut);
		if (entry.shortcut != 0) {
			EXPECT_EQ(modifiers & B_SHIFT_KEY, entry.modifiers);
		}
		EXPECT_EQ(item->Target() == GApp, entry.toApplication);
		EXPECT_FALSE(item->IsMarked());
	}
	EXPECT_STREQ(Item("Copy to Clipboard…")->Submenu()->Name(), "Copy to Clipboard…");
	EXPECT_STREQ(Item("Documentation")->Submenu()->Name(), "Documentation");
}

TEST_F(WindowTest, MenusBeginningEnablesByTheSelectedPage)
{
	using Flags = std::vector<bool>;
	// The checker: nothing while empty; one finding opens all but the
	// selection, selecting its row that too.
	EXPECT_EQ(Enabled(), Flags({false, false, false, false, false}));
	mWin->Lock();
	CTabIllegalProbe::List(Checker())->AddListItem(CListItem::eFile, "image/x-foo bar", "/tmp/a", nullptr);
	mWin->Unlock();
	EXPECT_EQ(Enabled(), Flags({true, true, false, true, true}));
	SelectRow(CTabIllegalProbe::List(Checker()), 0);
	EXPECT_EQ(Enabled(), Flags({true, true, true, true, true}));

	// The registered types: the preset list, an outline.
	Select(1);
	EXPECT_EQ(Enabled(), Flags({true, true, false, true, true}));
	SelectRow(CTabRegisteredProbe::List(Registered()), 0);
	EXPECT_EQ(Enabled(), Flags({true, true, true, true, true}));

	// The rules: not an outline, so only the copies.
	Select(2);
	EXPECT_EQ(Enabled(), Flags({false, false, false, false, true}));
	SelectRow(CTabConversionProbe::List(Conversion()), 0);
	EXPECT_EQ(Enabled(), Flags({false, false, true, false, true}));
	mWin->Lock();
	while (!Conversion()->ListIsEmpty()) {
		CTabConversionProbe::List(Conversion())->Select(0);
		Conversion()->Edit(CTabConversion::eEditRemove);
	}
	mWin->Unlock();
	EXPECT_EQ(Enabled(), Flags({false, false, false, false, false}));
}

TEST_F(WindowTest, ConversionCommandsReachTheRulesPage)
{
	Select(2);
	CTabConversion* page = Conversion();
	const int32 preset = CTabConversionProbe::List(page)->CountItems();
	ASSERT_EQ(preset, 20);

	SetRuleFields("audio/x-shell-test", "audio/basic");
	Send(MSG_RULE_ADD);
	EXPECT_EQ(CTabConversionProbe::List(page)->CountItems(), preset + 1);

	SelectRow(CTabConversionProbe::List(page), 0);
	Send(MSG_RULE_SELECTED);
	EXPECT_TRUE(CTabConversionProbe::ChangeButton(page)->IsEnabled());
	EXPECT_STREQ(CTabConversionProbe::FromControl(page)->Text(), CTabConversionProbe::List(page)->ItemAt(0)->Type1());

	Send(MSG_RULE_REMOVE);
	EXPECT_EQ(CTabConversionProbe::List(page)->CountItems(), preset);

	SelectRow(CTabConversionProbe::List(page), 0);
	Pump();  // the list's own MSG_RULE_SELECTED fills the fields first
	SetRuleFields("zz/changed", "text/plain");
	Send(MSG_RULE_CHANGE);
	EXPECT_EQ(CTabConversionProbe::List(page)->CountItems(), preset);
	EXPECT_STREQ(CTabConversionProbe::List(page)->ItemAt(preset - 1)->Type1(), "zz/changed");

	// The copies copy the rules page's list, now the selected page.
	Send(MSG_COPY_ALL);
	EXPECT_EQ(CountLines(ClipboardText()), preset);
	SelectRow(CTabConversionProbe::List(page), preset - 1);
	Send(MSG_COPY_SELECTED);
	EXPECT_EQ(ClipboardText(), "zz/changed -> text/plain\n");
}

TEST_F(WindowTest, ListCommandsActOnTheSelectedPage)
{
	Select(1);
	BOutlineListView* list = CTabRegisteredProbe::List(Registered());
	const int32 rows = list->FullListCountItems();
	Send(MSG_EXPAND);
	EXPECT_EQ(list->CountItems(), rows);
	Send(MSG_COPY_DISPLAYED);
	EXPECT_EQ(CountLines(ClipboardText()), rows + 7);  // seven separators
	Send(MSG_COLLAPSE);
	EXPECT_EQ(list->CountItems(), 8);
	Send(MSG_COPY_DISPLAYED);
	EXPECT_EQ(CountLines(ClipboardText()), 8 + 7);
	Send(MSG_COPY_ALL);
	EXPECT_EQ(CountLines(ClipboardText()), rows + 7);
}

TEST_F(WindowTest, ShortcutsNeedTheirShiftKey)
{
	Select(1);
	BOutlineListView* list = CTabRegisteredProbe::List(Registered());
	Send(MSG_EXPAND);
	const int32 rows = list->CountItems();
	QWidget* native = mWin->NativeWidget();
	ASSERT_TRUE(Activated(native));

	QTest::keyClick(native, Qt::Key_C, Qt::ControlModifier);
	Pump();
	EXPECT_EQ(list->CountItems(), rows);
	QTest::keyClick(native, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
	Pump();
	EXPECT_EQ(list->CountItems(), 8);
	QTest::keyClick(native, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
	Pump();
	EXPECT_EQ(list->CountItems(), rows);
}

TEST_F(WindowTest, ShortcutsObeyTheRulesOfThePageTheyActOn)
{
	// The menu was last opened on another page, whose rules differ: the
	// shortcut must act by the rules of the page it is typed on.
	struct Case {
		const char* name;
		int32 menuPage;
		bool findings;
		Qt::Key key;
		Qt::KeyboardModifiers modifiers;
		int32 rowsAfter;
	};
	const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
	const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
	const Case cases[] = {
		{"Expand List on findings", 2, true, Qt::Key_E, ctrlShift, 2},
		{"Selected Item on the empty checker", 2, false, Qt::Key_S, ctrl, 0},
		{"All Items on the empty checker", 2, false, Qt::Key_A, ctrl, 0},
		{"Displayed Items on the empty checker", 1, false, Qt::Key_D, ctrl, 0},
		{"Collapse List on the empty checker", 1, false, Qt::Key_C, ctrlShift, 0},
	};
	QWidget* native = mWin->NativeWidget();
	ASSERT_TRUE(Activated(native));
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Select(c.menuPage);
		mWin->Lock();
		CTabConversionProbe::List(Conversion())->Select(0);
		CTabRegisteredProbe::List(Registered())->Select(0);
		mWin->MenusBeginning();
		mWin->Unlock();
		Select(0);
		mWin->Lock();
		CTabIllegalProbe::List(Checker())->Empty();
		if (c.findings)
			CTabIllegalProbe::List(Checker())->AddListItem(CListItem::eFile, "image/x-foo bar", "/tmp/a", nullptr);
		mWin->Unlock();
		QApplication::clipboard()->setText("KEEPME");

		QTest::keyClick(native, c.key, c.modifiers);
		Pump();
		EXPECT_EQ(CTabIllegalProbe::List(Checker())->CountItems(), c.rowsAfter);
		EXPECT_EQ(ClipboardText(), "KEEPME");
	}
	mWin->Lock();
	CTabIllegalProbe::List(Checker())->Empty();
	mWin->Unlock();
}

TEST_F(WindowTest, WorkerCommandsToggle)
{
	// MSG_CHECK starts a scan and the second stops it. A ticked volume keeps
	// the scan busy long enough to be stopped.
	CTabIllegal* checker = Checker();
	CVolumeItem* root = RootVolumeBox(checker);
	if (root == nullptr)
		GTEST_SKIP() << "the volume of / keeps no types here: no volume to scan";
	mWin->Lock();
	root->SetValue(1);
	mWin->Unlock();
	Send(MSG_CHECK);
	EXPECT_TRUE(checker->ThreadRuns());
	Send(MSG_CHECK);
	EXPECT_FALSE(checker->ThreadRuns());

	// MSG_UPDATE starts the update; against closed ports (HTTPS, then FTP) it
	// ends by itself, posts MSG_UPDATE and the window joins it.
	GPrefsMain->AddString("UPD:IANA: URL", "https://127.0.0.1:1/media-types.xml");
	GPrefsMain->AddString("UPD:IANA: Host", "127.0.0.1:1");
	CTabRegistered* registered = Registered();
	Select(1);
	Send(MSG_UPDATE);
	EXPECT_TRUE(WaitFor([&]() { return !registered->ThreadRuns(); }, 10000));
	EXPECT_STREQ(CTabRegisteredProbe::Status(registered)->Text(),
		" Can't connect to Server! (HTTPS: the server refused the connection)");
	GPrefsMain->RemoveName("UPD:IANA: Host");
	GPrefsMain->RemoveName("UPD:IANA: URL");
}

TEST_F(WindowTest, MountNoticesAddAndRemoveVolumes)
{
	CTabIllegal* checker = Checker();
	const int32 before = CTabIllegalProbe::VolumeList(checker)->CountItems();
	ASSERT_GT(before, 0) << "no volume that keeps types is mounted here";
	const int32 device = static_cast<CVolumeItem*>(CTabIllegalProbe::VolumeList(checker)->ItemAt(0))->Device();

	struct Notice {
		const char* name;
		int32 opcode;
		const char* field;
		int32 change;
	};
	const Notice notices[] = {
		{"mount", B_DEVICE_MOUNTED, "new device", +1},
		{"mount with the unmount's field", B_DEVICE_MOUNTED, "device", 0},
		{"unmount", B_DEVICE_UNMOUNTED, "device", -1},
		{"unmount with the mount's field", B_DEVICE_UNMOUNTED, "new device", 0},
		{"another opcode", B_ENTRY_CREATED, "device", 0},
		{"no opcode", 0, "device", 0},
	};
	int32 expected = before;
	for (const Notice& notice : notices) {
		SCOPED_TRACE(notice.name);
		BMessage message(B_NODE_MONITOR);
		if (notice.opcode != 0)
			message.AddInt32("opcode", notice.opcode);
		message.AddInt32(notice.field, device);
		mWin->PostMessage(&message);
		Pump();
		expected += notice.change;
		EXPECT_EQ(CTabIllegalProbe::VolumeList(checker)->CountItems(), expected);
	}
}

TEST_F(WindowTest, AboutBoxHasSevenLinesAndItsButton)
{
	GApp->PostMessage(B_ABOUT_REQUESTED);
	QMessageBox* box = nullptr;
	ASSERT_TRUE(WaitFor([&]() {
		for (QWidget* widget : QApplication::topLevelWidgets()) {
			if ((box = qobject_cast<QMessageBox*>(widget)) != nullptr && box->isVisible())
				return true;
		}
		return false;
	}));
	const QStringList lines = box->text().split('\n');
	ASSERT_EQ(lines.size(), 7);
	EXPECT_EQ(lines[0], QString("Typewarden  v") + PROGRAM_VERSION);
	EXPECT_TRUE(lines[1].isEmpty());
	EXPECT_TRUE(lines[3].contains("typewarden@korvath.example"));
	EXPECT_TRUE(lines[5].isEmpty());
	EXPECT_TRUE(lines[6].contains("MIME"));
	ASSERT_EQ(box->buttons().size(), 1);
	EXPECT_EQ(box->buttons()[0]->text(), " Beware of the MIME Warden! ");
	box->buttons()[0]->click();
	Pump();
}

namespace {

bool RunTool(const std::string& tool, const std::vector<std::string>& arguments)
{
	ChildProcess process;
	return process.Run(tool, arguments);
}

int32 CountBoxesNamed(CTabIllegal* checker, const char* label)
{
	int32 count = 0;
	for (int32 i = 0; i < CTabIllegalProbe::VolumeList(checker)->CountItems(); i++)
		count += strcmp(static_cast<CVolumeItem*>(CTabIllegalProbe::VolumeList(checker)->ItemAt(i))->Label(), label) == 0;
	return count;
}

}

TEST_F(WindowTest, RealMountAndUnmountAddAndRemoveTheVolume)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "real mounts need root: run the tests as root to see mount notices";
	QTemporaryDir dir;
	ASSERT_TRUE(dir.isValid());
	const QString image = dir.filePath("volume.img"), point = dir.filePath("volume");
	QDir().mkdir(point);
	if (!RunTool("truncate", {"-s", "4M", image.toStdString()})
		|| !RunTool("mkfs.ext4", {"-q", "-F", "-L", "twshell", image.toStdString()})
		|| !RunTool("mount", {"-o", "loop", image.toStdString(), point.toStdString()}))
		GTEST_SKIP() << "no loop-mounted ext4 here (mkfs.ext4 and loop devices are needed)";

	CTabIllegal* checker = Checker();
	EXPECT_TRUE(WaitFor([&]() { return CountBoxesNamed(checker, "twshell") == 1; }));
	const bool unmounted = umount2(point.toLocal8Bit().constData(), MNT_DETACH) == 0;
	ASSERT_TRUE(unmounted);
	EXPECT_TRUE(WaitFor([&]() { return CountBoxesNamed(checker, "twshell") == 0; }));
}

TEST_F(WindowTest, ARunWhoseOnlyTickedVolumeGoesCanStillBeStopped)
{
	REQUIRE_ROOT();
	QTemporaryDir dir;
	ASSERT_TRUE(dir.isValid());
	Mount volume(dir, "volume", "twstop");
	if (!volume.Mounted())
		GTEST_SKIP() << "no loop-mounted ext4 here (mkfs.ext4 and loop devices are needed)";
	CTabIllegal* checker = Checker();
	ASSERT_TRUE(WaitFor([&]() { return CountBoxesNamed(checker, "twstop") == 1; }));

	// The run cannot be wound up while this thread, the window's, handles
	// no event: it lasts while the volume's box goes, as the unmount notice
	// takes it away.
	mWin->Lock();
	for (int32 i = 0; i < CTabIllegalProbe::VolumeList(checker)->CountItems(); i++) {
		auto* box = static_cast<CVolumeItem*>(CTabIllegalProbe::VolumeList(checker)->ItemAt(i));
		box->SetValue(strcmp(box->Label(), "twstop") == 0 ? B_CONTROL_ON : B_CONTROL_OFF);
	}
	checker->StartStop(false);
	ASSERT_TRUE(checker->ThreadRuns());
	checker->RemVolume(int32(volume.Device()));
	EXPECT_EQ(CountBoxesNamed(checker, "twstop"), 0);
	EXPECT_STREQ(CTabIllegalProbe::Button(checker)->Label(), "Stop checking");
	EXPECT_TRUE(CTabIllegalProbe::Button(checker)->IsEnabled());

	QTest::mouseClick(CTabIllegalProbe::Button(checker)->NativeWidget()->findChild<QPushButton*>(),
		Qt::LeftButton);
	EXPECT_TRUE(WaitFor([&]() { return !checker->ThreadRuns(); }));
	EXPECT_STREQ(CTabIllegalProbe::Button(checker)->Label(), "Check for illegal MIME Types");
	// Nothing is ticked any more: no new run can be started.
	EXPECT_FALSE(CTabIllegalProbe::Button(checker)->IsEnabled());
	mWin->Unlock();
}

namespace {

// While it lives, the desktop's handlers of file and mailto URLs are a
// recorder.
class Desktop {
public:
	Desktop()
	{
		QDesktopServices::setUrlHandler("file", &mRecorder, "Open");
		QDesktopServices::setUrlHandler("mailto", &mRecorder, "Open");
	}
	~Desktop()
	{
		QDesktopServices::unsetUrlHandler("file");
		QDesktopServices::unsetUrlHandler("mailto");
	}
	const QStringList& Opened() const { return mRecorder.mOpened; }

private:
	UrlRecorder mRecorder;
};

}

TEST_F(WindowTest, DocumentationEntriesOpenTheirPagesInTheDocumentationFolder)
{
	Desktop desktop;
	const QString folder =
		QDir::cleanPath(QCoreApplication::applicationDirPath() + "/" + DOCU_FOLDER) + "/";
	const char* pages[] = {"index.html", "install.html", "usage.html", "guide.html",
		"author.html", "legal.html", "todo.html", "history.html"};
	const uint32 codes[] = {MSG_HELP_ABOUT, MSG_HELP_INSTALLATION, MSG_HELP_USAGE,
		MSG_HELP_GUIDELINE, MSG_HELP_AUTHOR, MSG_HELP_LEGAL, MSG_HELP_TODO, MSG_HELP_HISTORY};
	QStringList expected;
	for (int i = 0; i < 8; i++) {
		Send(codes[i]);
		expected.append(QUrl::fromLocalFile(folder + pages[i]).toString(QUrl::FullyEncoded));
	}
	EXPECT_EQ(desktop.Opened(), expected);

	// A page that is not there opens nothing.
	mWin->Lock();
	mWin->Help("missing.html");
	mWin->Unlock();
	EXPECT_EQ(desktop.Opened().size(), 8);
}

TEST_F(WindowTest, WithoutABrowserHelpSaysWhereThePageIs)
{
	// No handler of file URLs, and no xdg-open to find one.
	QTemporaryDir empty;
	const QByteArray path = qgetenv("PATH");
	qputenv("PATH", empty.path().toLocal8Bit());
	Send(MSG_HELP_USAGE);
	qputenv("PATH", path);
	QMessageBox* box = nullptr;
	ASSERT_TRUE(WaitFor([&]() {
		for (QWidget* widget : QApplication::topLevelWidgets())
			if ((box = qobject_cast<QMessageBox*>(widget)) != nullptr && box->isVisible())
				return true;
		return false;
	}));
	const QString page =
		QDir::cleanPath(QCoreApplication::applicationDirPath() + "/" + DOCU_FOLDER + "/usage.html");
	EXPECT_TRUE(box->text().contains(page)) << box->text().toStdString();
	// An alert is a dialog with no minimise or maximise.
	EXPECT_EQ(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint), 0);
	EXPECT_TRUE(box->windowFlags() & Qt::WindowCloseButtonHint);
	box->buttons()[0]->click();
	Pump();
}

TEST_F(WindowTest, ContactTheAuthorOpensANewMailToTheSetAddress)
{
	Desktop desktop;
	Send(MSG_MAIL);
	ASSERT_EQ(desktop.Opened().size(), 1);
	EXPECT_EQ(desktop.Opened()[0], "mailto:typewarden@korvath.example");

	// The setting decides; what it holds beyond an address stays in the
	// address instead of adding headers or attachments.
	struct Case {
		const char* address;
		const char* url;
	};
	const Case cases[] = {
		{"bugs@example.org", "mailto:bugs@example.org"},
		{"a@b.example?attach=/etc/passwd", "mailto:a@b.example%3Fattach=/etc/passwd"},
		{"x@y.example&body=hi #1", "mailto:x@y.example%26body=hi%20%231"},
		{"", "mailto:typewarden@korvath.example"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.address);
		GPrefsMain->RemoveName("APP:Contact: Address");
		GPrefsMain->AddString("APP:Contact: Address", c.address);
		Send(MSG_MAIL);
		EXPECT_EQ(desktop.Opened().last(), c.url);
	}
	GPrefsMain->RemoveName("APP:Contact: Address");
}
namespace {

// The view that has the keyboard, or null.
BView* Focused()
{
	QWidget* focused = QApplication::focusWidget();
	return focused != nullptr ? ViewWidget::ViewOf(focused) : nullptr;
}

}

TEST_F(WindowTest, TabAndShiftTabGoThroughEveryControlInReadingOrder)
{
	CTabIllegal* checker = Checker();
	CTabConversion* rules = Conversion();
	std::vector<BView*> checkerStops = {mWin->TabView(), CTabIllegalProbe::List(checker)};
	for (int32 i = 0; i < CTabIllegalProbe::VolumeList(checker)->CountItems(); i++)
		checkerStops.push_back(static_cast<BView*>(CTabIllegalProbe::VolumeList(checker)->ItemAt(i)));
	for (CTabIllegal::TOption option : {CTabIllegal::OPT_SUPPORTED, CTabIllegal::OPT_SIGNATURES,
			 CTabIllegal::OPT_CASE, CTabIllegal::OPT_CONTENT, CTabIllegal::OPT_IDENTIFY,
			 CTabIllegal::OPT_CONVERSION})
		checkerStops.push_back(CTabIllegalProbe::Option(checker, option));
	struct Case {
		const char* name;
		int32 page;
		std::vector<BView*> stops;
	};
	const Case cases[] = {
		{"Illegal MIME Types", 0, checkerStops},
		{"Registered MIME Types", 1, {mWin->TabView(), CTabRegisteredProbe::List(Registered()), CTabRegisteredProbe::Button(Registered())}},
		// "Change" and "Remove" wait for a selection, "Start Conversion" for ever.
		{"Auto-Conversion", 2, {mWin->TabView(), CTabConversionProbe::List(rules), CTabConversionProbe::FromControl(rules),
			CTabConversionProbe::ToControl(rules), CTabConversionProbe::AddButton(rules), CTabConversionProbe::SuggestButton(rules)}},
	};
	QWidget* native = mWin->NativeWidget();
	ASSERT_TRUE(Activated(native));
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Select(c.page);
		mWin->Lock();
		mWin->TabView()->MakeFocus(true);
		mWin->Unlock();
		Pump();
		for (Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
			std::vector<BView*> seen;
			for (size_t i = 0; i < c.stops.size(); i++) {
				seen.push_back(Focused());
				QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
				Pump(5);
			}
			std::vector<BView*> expected = c.stops;
			if (modifiers == Qt::ShiftModifier)
				std::reverse(expected.begin() + 1, expected.end());
			EXPECT_EQ(seen, expected) << (modifiers == Qt::ShiftModifier ? "Shift+Tab" : "Tab");
			EXPECT_EQ(Focused(), mWin->TabView()) << "round to the start";
		}
	}
}

TEST_F(WindowTest, TheKeyboardDrivesListsBoxesAndMenus)
{
	QWidget* native = mWin->NativeWidget();
	ASSERT_TRUE(Activated(native));

	// A list with the keyboard shows it, and its arrows move the selection.
	Select(1);
	BOutlineListView* list = CTabRegisteredProbe::List(Registered());
	QWidget* frame = list->Parent()->NativeWidget();
	const rgb_color mark = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
	const QRgb markPixel = qRgb(mark.red, mark.green, mark.blue);
	mWin->Lock();
	list->MakeFocus(false);
	mWin->Unlock();
	Pump();
	EXPECT_NE(frame->grab().toImage().pixel(1, 1), markPixel);
	mWin->Lock();
	list->MakeFocus(true);
	mWin->Unlock();
	Pump();
	EXPECT_EQ(frame->grab().toImage().pixel(1, 1), markPixel) << "no focus mark";
	QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
	QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
	Pump();
	EXPECT_EQ(list->CurrentSelection(), 1);
	QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
	Pump();
	EXPECT_EQ(list->CurrentSelection(), 0);

	// Space ticks the box that has the keyboard.
	Select(0);
	BCheckBox* box = CTabIllegalProbe::Option(Checker(), CTabIllegal::OPT_IDENTIFY);
	const int32 before = box->Value();
	mWin->Lock();
	box->MakeFocus(true);
	mWin->Unlock();
	Pump();
	QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
	Pump();
	EXPECT_NE(box->Value(), before);

	// Alt with a menu's first letter and F10 open the menus.
	struct Opener {
		const char* name;
		Qt::Key key;
		Qt::KeyboardModifiers modifiers;
		const char* menu;
	};
	for (const Opener& opener : {Opener{"Alt+F", Qt::Key_F, Qt::AltModifier, "Quit"},
			 Opener{"Alt+L", Qt::Key_L, Qt::AltModifier, "Collapse List"},
			 Opener{"Alt+H", Qt::Key_H, Qt::AltModifier, "About…"},
			 Opener{"F10", Qt::Key_F10, Qt::NoModifier, "Quit"}}) {
		SCOPED_TRACE(opener.name);
		QTest::keyClick(QApplication::focusWidget(), opener.key, opener.modifiers);
		QMenu* shown = nullptr;
		EXPECT_TRUE(WaitFor([&]() {
			return (shown = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr;
		}, 2000));
		if (shown == nullptr)
			continue;
		ASSERT_FALSE(shown->actions().isEmpty());
		EXPECT_EQ(shown->actions().first()->text(), QString::fromUtf8(opener.menu));
		shown->close();
		// The offscreen desktop gives the keyboard back to nobody.
		ASSERT_TRUE(Activated(native));
		mWin->Lock();
		box->MakeFocus(true);
		mWin->Unlock();
		Pump();
	}
}

// As in a desktop's tab widget, Ctrl+Tab and Ctrl+Page Down turn to the next
// page and Ctrl+Shift+Tab and Ctrl+Page Up to the one before, round the
// ends, from a list, a text field or the strip; the keyboard then stays on
// the strip, so the keys go on working.
TEST_F(WindowTest, CtrlTabAndCtrlPageKeysTurnThePages)
{
	ASSERT_TRUE(Activated(mWin->NativeWidget()));
	Select(0);
	mWin->Lock();
	CTabIllegalProbe::List(Checker())->MakeFocus(true);
	mWin->Unlock();
	Pump();
	QWidget* strip = mWin->TabView()->NativeWidget();
	struct Press {
		Qt::Key key;
		Qt::KeyboardModifiers modifiers;
		int32 page;
	};
	// X sends Ctrl+Shift+Tab as Ctrl+Shift+Backtab.
	const Press presses[] = {
		{Qt::Key_Tab, Qt::ControlModifier, 1},
		{Qt::Key_Tab, Qt::ControlModifier, 2},
		{Qt::Key_Tab, Qt::ControlModifier, 0},
		{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
		{Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 1},
		{Qt::Key_PageDown, Qt::ControlModifier, 2},
		{Qt::Key_PageDown, Qt::ControlModifier, 0},
		{Qt::Key_PageUp, Qt::ControlModifier, 2},
		{Qt::Key_PageUp, Qt::ControlModifier, 1},
	};
	for (const Press& press : presses) {
		SCOPED_TRACE(QKeySequence(press.key | press.modifiers).toString().toStdString());
		QTest::keyClick(QApplication::focusWidget(), press.key, press.modifiers);
		Pump();
		mWin->Lock();
		EXPECT_EQ(mWin->TabView()->Selection(), press.page);
		mWin->Unlock();
		EXPECT_EQ(QApplication::focusWidget(), strip);
	}
	// From the rules page's text field.
	Select(2);
	mWin->Lock();
	CTabConversionProbe::FromControl(Conversion())->MakeFocus(true);
	mWin->Unlock();
	Pump();
	ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
	QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
	Pump();
	mWin->Lock();
	EXPECT_EQ(mWin->TabView()->Selection(), 0);
	mWin->Unlock();
}

TEST_F(WindowTest, F1OpensTheDocumentation)
{
	Desktop desktop;
	QWidget* native = mWin->NativeWidget();
	ASSERT_TRUE(Activated(native));
	QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : native,
		Qt::Key_F1);
	Pump();
	ASSERT_EQ(desktop.Opened().size(), 1);
	EXPECT_TRUE(desktop.Opened()[0].endsWith("/share/typewarden/docu/index.html"));
}
