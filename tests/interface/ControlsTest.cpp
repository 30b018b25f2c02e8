// The controls, the tab view, menus and their shortcuts, pop-up menus,
// alerts, pulses, mouse input and repaints asked for by a worker.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/app/BMessage.h"
#include "platform/interface/BAlert.h"
#include "platform/interface/BBitmap.h"
#include "platform/interface/BButton.h"
#include "platform/interface/BCheckBox.h"
#include "platform/interface/BFont.h"
#include "platform/interface/BMenu.h"
#include "platform/interface/BMenuBar.h"
#include "platform/interface/BMenuItem.h"
#include "platform/interface/BOutlineListView.h"
#include "platform/interface/BPopUpMenu.h"
#include "platform/interface/BScrollView.h"
#include "platform/interface/BStringItem.h"
#include "platform/interface/BTabView.h"
#include "platform/interface/BTextControl.h"
#include "platform/interface/BTextView.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/ViewRender.h"
#include "tests/common/PopUpChoice.h"
#include "tests/common/TestApp.h"
#include "tests/interface/WindowFixture.h"

namespace {

// Only gives the shared fixture a second name, under which GoogleTest reports the tests below; it
// adds no state of its own.
typedef WindowFixture Controls;

TEST_F(Controls, ButtonsCheckBoxesAndTextFieldsSendTheirMessages)
{
	// Every control gets a different four-character code, so the order of the recorded codes tells
	// which control sent its message when.
	auto* button = new BButton(BRect(10, 10, 89, 34), "b", "Check", new BMessage('schk'));
	auto* box = new BCheckBox(BRect(10, 50, 149, 69), "c", "Identify", new BMessage('tick'));
	auto* field = new BTextControl(BRect(10, 80, 199, 104), "t", "Type:", "", new BMessage('text'));
	window->Lock();
	window->AddChild(button);
	window->AddChild(box);
	window->AddChild(field);
	window->Unlock();
	run_for(20);
	QTest::mouseClick(button->NativeWidget()->findChild<QPushButton*>(), Qt::LeftButton);
	// Without a point QTest would click the centre of the box, 70 units in; (8, 8) puts the click
	// at its left end instead.
	QTest::mouseClick(box->NativeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
	auto* edit = field->NativeWidget()->findChild<QLineEdit*>();
	ASSERT_NE(edit, nullptr);
	edit->setFocus();
	// The ten typed characters must send nothing themselves: the comparison below leaves room for
	// a single 'text', asked for by Return.
	QTest::keyClicks(edit, "text/plain");
	QTest::keyClick(edit, Qt::Key_Return);
	// Messages may arrive after the input calls have returned, so their number is waited for
	// first. The wait accepts more than three, but the exact comparison after it then fails on any
	// surplus.
	ASSERT_TRUE(run_until([&] { return window->codes.size() >= 3; }));
	EXPECT_EQ(window->codes, (std::vector<uint32>{'schk', 'tick', 'text'}));
	EXPECT_EQ(box->Value(), B_CONTROL_ON);
	EXPECT_STREQ(field->Text(), "text/plain");
	// Programmatic changes reach the native widgets.
	field->SetText("image/png");
	// The pointer was found before the change, so this also shows that SetText() updates the same
	// line edit and does not replace it.
	EXPECT_EQ(edit->text(), QString("image/png"));
	button->SetEnabled(false);
	EXPECT_FALSE(button->NativeWidget()->findChild<QPushButton*>()->isEnabled());
}

namespace {

// The darkest grey level among the pixels of a picture right of x (the
// label of a check box, past its mark).
int DarkestRightOf(const BBitmap* picture, int32 x)
{
	// Starts at white: if x lies beyond the right edge no pixel is looked at and the result is
	// 255.
	int darkest = 255;
	const auto* bits = static_cast<const uint8*>(picture->Bits());
	for (int32 row = 0; row <= int32(picture->Bounds().bottom); row++) {
		// Rows are stepped by BytesPerRow(), since a row can be longer than its visible pixels.
		// Bounds are inclusive, hence the <= in both loops.
		const uint8* line = bits + row * picture->BytesPerRow();
		for (int32 column = x; column <= int32(picture->Bounds().right); column++) {
			const uint8* pixel = line + 4 * column;
			// The plain mean of the three colour bytes, so their order does not matter: 30, 60 and
			// 90 give 60. The fourth byte of each pixel is left out, and the picture must have
			// four bytes per pixel.
			darkest = std::min(darkest, (pixel[0] + pixel[1] + pixel[2]) / 3);
		}
	}
	return darkest;
}

}

TEST_F(Controls, ADisabledCheckBoxLooksDisabled)
{
	auto* box = new BCheckBox(BRect(10, 10, 149, 29), "c", "Identify", nullptr);
	window->Lock();
	window->AddChild(box);
	window->Unlock();
	run_for(20);
	// The same view is rendered twice, before and after SetEnabled(false), so the two pictures
	// differ by the state alone. The test owns both bitmaps.
	std::unique_ptr<BBitmap> enabled(render_view(box));
	box->SetEnabled(false);
	run_for(20);
	std::unique_ptr<BBitmap> disabled(render_view(box));
	ASSERT_NE(enabled, nullptr);
	ASSERT_NE(disabled, nullptr);
	// The label fades, as a disabled button's does.
	EXPECT_LT(DarkestRightOf(enabled.get(), 20), 100);
	// Measured against the enabled label and not against a fixed grey: if its darkest level is 0,
	// the disabled label passes at 41 and fails at 40.
	EXPECT_GT(DarkestRightOf(disabled.get(), 20), DarkestRightOf(enabled.get(), 20) + 40);
}

TEST(TextView, ServesAsATextBufferWithoutAWindow)
{
	// A plain TEST has no fixture behind it, so the application is asked for here, before the
	// first view is made.
	test_app();
	BTextView text(BRect(0, 0, 99, 19), "", BRect(0, 0, 99, 19), B_FOLLOW_NONE, 0);
	text.SetText("image/gif");
	text.Insert(" and more");
	EXPECT_STREQ(text.Text(), "image/gif and more");
	// The end offset is exclusive: "image/gif" fills offsets 0 to 8 and " and more" 9 to 17, so 9
	// to 18 removes just the addition.
	text.Delete(9, 18);
	EXPECT_STREQ(text.Text(), "image/gif");
	text.Insert(0, "x-", 2);
	EXPECT_STREQ(text.Text(), "x-image/gif");
	// Offsets 2 to 7 hold the five letters of "image"; Delete() without arguments then removes
	// what is selected.
	text.Select(2, 7);
	text.Delete();
	EXPECT_STREQ(text.Text(), "x-/gif");
	char part[4];
	// The second argument is a length, not an end offset: three bytes from offset 3 of "x-/gif".
	// The buffer has a fourth byte for the terminator that the string comparison needs.
	text.GetText(3, 3, part);
	EXPECT_STREQ(part, "gif");
	text.SetText("one\ntwo\nthree");
	EXPECT_EQ(text.CountLines(), 3);
	// Line breaks count as bytes of the text: 3 + 1 + 3 + 1 + 5 = 13.
	EXPECT_EQ(text.TextLength(), 13);
	text.SetText("");
	EXPECT_EQ(text.TextLength(), 0);
	// Even an empty text must report a usable height for its first line.
	EXPECT_GT(text.LineHeight(0), 0);
}

TEST_F(Controls, ATabViewShowsOnlyTheSelectedTabsViewAndAClickSelects)
{
	auto* tabs = new BTabView(BRect(0, 0, 299, 199), "tabs", B_WIDTH_FROM_LABEL);
	auto* first = new BView(BRect(0, 0, 50, 50), "first", B_FOLLOW_NONE, 0);
	auto* second = new BView(BRect(0, 0, 50, 50), "second", B_FOLLOW_NONE, 0);
	window->Lock();
	window->AddChild(tabs);
	tabs->AddTab(first);
	tabs->AddTab(second);
	tabs->TabAt(0)->SetLabel("Short");
	tabs->TabAt(1)->SetLabel("A much longer label");
	window->Unlock();
	// No tab has been selected by a call, so the first one added must be the selection. Only its
	// view hangs in the container; the other has no parent until its tab is chosen.
	EXPECT_EQ(tabs->Selection(), 0);
	EXPECT_EQ(first->Parent(), tabs->ContainerView());
	EXPECT_EQ(second->Parent(), nullptr);
	// With B_WIDTH_FROM_LABEL the frames follow the labels, which were set after the tabs were
	// added, so a new label has to change the layout.
	EXPECT_GT(tabs->TabFrame(1).Width(), tabs->TabFrame(0).Width());
	EXPECT_GT(tabs->TabFrame(1).left, tabs->TabFrame(0).right);
	// The frame is used as a position in the native widget: 10 right and 5 down from its corner
	// falls within the second tab.
	BRect tab = tabs->TabFrame(1);
	QTest::mouseClick(tabs->NativeWidget(), Qt::LeftButton, Qt::NoModifier,
		QPoint(static_cast<int>(tab.left + 10), static_cast<int>(tab.top + 5)));
	EXPECT_EQ(tabs->Selection(), 1);
	EXPECT_EQ(first->Parent(), nullptr);
	// Asks for the window and not just the parent, so the whole chain from the view up through the
	// tab view must be attached.
	EXPECT_EQ(second->Window(), window);
}

TEST_F(Controls, MenuShortcutsNeedTheirShiftAndTheWindowHearsBeforeAMenuOpens)
{
	auto* bar = new BMenuBar(window->Bounds(), "MenuBar");
	auto* list = new BMenu("List");
	// The Command key of an item is Control in the key presses below. 'C' needs Shift as well,
	// while 'S' does without it.
	list->AddItem(new BMenuItem("Collapse List", new BMessage('coll'), 'C', B_SHIFT_KEY));
	list->AddItem(new BMenuItem("Selected Item", new BMessage('clpi'), 'S'));
	bar->AddItem(list);
	window->Lock();
	window->AddChild(bar);
	window->Unlock();
	EXPECT_GT(bar->Bounds().Height(), 10);
	// The bar was given the bounds of the whole window, yet must come out between these limits:
	// its height is its own and not that of its frame.
	EXPECT_LT(bar->Bounds().Height(), 60);
	window->NativeWidget()->activateWindow();
	run_for(20);
	QWidget* target = window->NativeWidget();
	// Lacks the Shift its item asks for and must match nothing, which is why three key presses
	// leave two codes.
	QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
	QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
	QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
	// The result is not checked: if the wait runs out, the comparison below fails and shows which
	// codes did arrive.
	run_until([&] { return window->codes.size() >= 2; }, 500);
	EXPECT_EQ(window->codes, (std::vector<uint32>{'coll', 'clpi'}));

	// The window hears before each shortcut, as before a menu.
	EXPECT_GE(window->menusBeginning, 3);

	// Disabled in MenusBeginning, an entry's shortcut does nothing.
	list->FindItem('clpi')->SetEnabled(false);
	QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
	// A message that must not come cannot be waited for, so events run for a fixed time before the
	// count is compared.
	run_for(50);
	EXPECT_EQ(window->codes.size(), 2u);

	// The shortcuts above have raised the counter; from zero, it counts the opening of the menu
	// alone.
	window->menusBeginning = 0;
	QMenu* menu = bar->NativeWidget()->findChild<QMenu*>();
	ASSERT_NE(menu, nullptr);
	// popup() returns at once, where exec() would block until the menu closes, so the test can go
	// on to wait for the hook and hide the menu itself.
	menu->popup(QPoint(0, 0));
	run_until([&] { return window->menusBeginning > 0; }, 500);
	menu->hide();
	EXPECT_EQ(window->menusBeginning, 1);
}

TEST_F(Controls, APopUpMenuGivesTheChosenItemAndSendsNothing)
{
	BPopUpMenu popUp("PopUp", false, false);
	auto* title = new BMenuItem("text/x-bad", nullptr);
	title->SetEnabled(false);
	popUp.AddItem(title);
	popUp.AddSeparatorItem();
	popUp.AddItem(new BMenuItem("Copy type to clipboard", new BMessage('copy')));
	popUp.AddItem(new BMenuItem("Edit system file type", new BMessage('mime')));
	// Must be arranged before Go(), which comes back only when the menu has closed.
	ChooseInTheNextPopUp("Edit system file type");
	BMenuItem* chosen = popUp.Go(BPoint(100, 100));
	ASSERT_NE(chosen, nullptr);
	EXPECT_EQ(chosen->Command(), 'mime');
	// Gives a message sent by mistake the time to arrive; without it the empty list would prove
	// little.
	run_for(20);
	EXPECT_TRUE(window->codes.empty());
	// Closed without a choice: no item.
	QTimer::singleShot(50, [] {
		// Runs while the second Go() is waiting, so the timer had to be started before that call.
		// If no pop-up is showing, nothing is closed.
		if (QWidget* shown = QApplication::activePopupWidget())
			shown->close();
	});
	EXPECT_EQ(popUp.Go(BPoint(100, 100)), nullptr);
}

TEST(Alert, GoWithoutAnInvokerReturnsAtOnceAndShowsTheAlert)
{
	test_app();
	auto* alert = new BAlert("", "Typewarden  v0.6.0\n\nline", " Beware of the MIME Warden! ", nullptr,
		nullptr, B_WIDTH_FROM_LABEL, B_INFO_ALERT);
	// Returns while the alert is still open, so the result says nothing about a button pressed.
	EXPECT_EQ(alert->Go(nullptr), B_OK);
	QMessageBox* box = nullptr;
	// The native box is looked for among the application's top-level widgets. Hidden boxes are
	// passed over, and if several are visible the last one is taken.
	for (QWidget* widget : QApplication::topLevelWidgets())
		if (auto* found = qobject_cast<QMessageBox*>(widget); found != nullptr && found->isVisible())
			box = found;
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->text(), QString("Typewarden  v0.6.0\n\nline"));
	ASSERT_EQ(box->buttons().size(), 1);
	// The spaces at both ends belong to the label and must not be trimmed.
	EXPECT_EQ(box->buttons()[0]->text(), QString(" Beware of the MIME Warden! "));
	// Dismisses the box, which would otherwise stay visible and could be found by the same search
	// in a later test.
	box->buttons()[0]->click();
	run_for(20);
}

// An alert given no title takes the title of the window it is for; one
// given a title keeps it.
TEST_F(Controls, AnUntitledAlertIsNamedAfterItsWindow)
{
	window->Lock();
	window->SetTitle("Typewarden");
	window->Unlock();
	window->NativeWidget()->activateWindow();
	// Nothing given to BAlert or Go() below names a window, so this one is made active first.
	// Activation is asynchronous and has to be waited for.
	ASSERT_TRUE(run_until([&] { return QApplication::activeWindow() == window->NativeWidget(); }, 1000));
	// Two rounds: the empty title must turn into "Typewarden", and "Own" must stay as it is.
	for (const char* title : {"", "Own"}) {
		SCOPED_TRACE(title);
		(new BAlert(title, "text", "OK"))->Go(nullptr);
		QMessageBox* box = nullptr;
		for (QWidget* widget : QApplication::topLevelWidgets())
			if (auto* found = qobject_cast<QMessageBox*>(widget); found != nullptr && found->isVisible())
				box = found;
		ASSERT_NE(box, nullptr);
		EXPECT_EQ(box->windowTitle(), *title == '\0' ? QString("Typewarden") : QString(title));
		// Closed before the next round, whose search could otherwise come upon this box with the
		// previous title.
		box->buttons()[0]->click();
		run_for(20);
	}
}

// A check box's mark is as tall as its font's letters at the least: at the
// usual size the style's own mark, with a large font one that grows with it,
// drawn as large as it is measured.
TEST_F(Controls, ACheckBoxsMarkGrowsWithItsFont)
{
	QStyleOptionButton plain;
	// Asked of the style in use, as the width of the mark differs from one style to another.
	const int styleMark = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth, &plain);
	for (const float size : {12.0f, 36.0f}) {
		SCOPED_TRACE(size);
		// The label is empty, so that the preferred width and the columns scanned below come from
		// the mark alone.
		auto* box = new BCheckBox(BRect(10, 10, 110, 70), "", "", nullptr);
		BFont font(be_plain_font);
		font.SetSize(size);
		box->SetFont(&font);
		box->SetValue(B_CONTROL_ON);
		window->Lock();
		window->AddChild(box);
		float width, height;
		box->GetPreferredSize(&width, &height);
		font_height metrics;
		box->GetFontHeight(&metrics);
		window->Unlock();
		// The preferred width without a label is the mark plus one: a width of 14 means a mark of
		// 13.
		const int mark = int(width) - 1;
		if (size < 20) {
			EXPECT_EQ(mark, styleMark);
		} else {
			// One unit less than the whole part of the ascent is accepted: an ascent of 33.4 asks
			// for a mark of at least 32.
			EXPECT_GE(mark, int(metrics.ascent) - 1);
			EXPECT_GT(mark, styleMark + 10);
		}
		// The drawn mark: the columns that differ from the box's colour on
		// the row through its middle.
		std::unique_ptr<BBitmap> picture(picture_of(box));
		// Column 100 is the last of the box's 101 and lies outside the scan, which ends at 99; it
		// serves as the sample of plain background.
		const rgb_color background = picture->ColorAt(100, 2);
		const int32 middle = int32(picture->Bounds().Height() / 2);
		// -1 means that no differing column was found. If both stay so, the span comes to 1 and
		// the check below fails for any mark wider than 3.
		int32 first = -1, last = -1;
		for (int32 x = 0; x < 100; x++) {
			if (picture->ColorAt(x, middle) != background) {
				first = first < 0 ? x : first;
				last = x;
			}
		}
		// The drawn mark may be two columns narrower than the measured one: a mark of 13 passes
		// with 11.
		EXPECT_GE(last - first + 1, mark - 2) << "drawn from " << first << " to " << last;
		window->Lock();
		// Detached before it is deleted, so the window keeps no pointer to it and the next box
		// stands alone.
		box->RemoveSelf();
		window->Unlock();
		delete box;
	}
}

// A view that counts its pulses and keeps the "buttons" of its presses.
class Probe : public BView {
public:
	Probe() : BView(BRect(0, 0, 99, 99), "probe", B_FOLLOW_NONE, B_WILL_DRAW | B_PULSE_NEEDED) {}
	void Pulse() override { pulses++; }
	void MouseDown(BPoint where) override
	{
		int32 pressed = 0;
		// The hook is handed only the point; the buttons are a field of the message the window is
		// handling, so they must be read during the call.
		Window()->CurrentMessage()->FindInt32("buttons", &pressed);
		buttons.push_back(pressed);
		at = where;
		// Called from MouseDown(), this asks for pointer events outside the view too, for as long
		// as the button is held.
		SetMouseEventMask(B_POINTER_EVENTS);
	}
	void Draw(BRect) override
	{
		// Fills the whole view with the current colour, so any one pixel of a picture tells which
		// colour the last drawing used.
		SetHighColor(color);
		FillRect(Bounds());
		draws++;
	}
	// The two counters are atomic because tests read them without holding the window's lock; the
	// other fields are plain.
	std::atomic<int> pulses{0};
	std::atomic<int> draws{0};
	std::vector<int32> buttons;
	BPoint at;
	rgb_color color = {255, 0, 0, 255};
};

TEST_F(Controls, PulsesReachTheViewsThatAskForThemAtTheWindowsRate)
{
	auto* probe = new Probe;
	window->Lock();
	window->AddChild(probe);
	// The rate is in microseconds: 20000 is a pulse every 20 ms, so three take about 60 ms of the
	// 1000 allowed.
	window->SetPulseRate(20000);
	window->Unlock();
	ASSERT_TRUE(run_until([&] { return probe->pulses.load() >= 3; }, 1000));
	window->SetPulseRate(0);
	// A pulse already under way when the rate became 0 may still land; it is let through before
	// the count is taken.
	run_for(30);
	const int stopped = probe->pulses.load();
	// Five periods of the former rate, long enough for a pulse that goes on to show.
	run_for(100);
	EXPECT_EQ(probe->pulses.load(), stopped);
}

TEST_F(Controls, MouseHooksReadTheButtonsFromTheCurrentMessage)
{
	auto* probe = new Probe;
	window->Lock();
	window->AddChild(probe);
	// Moves the origin down by 30, so the native point (5, 6) must be reported as (5, 36).
	probe->ScrollTo(BPoint(0, 30));
	window->Unlock();
	QTest::mousePress(probe->NativeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
	// Released before the other button goes down: the field is a mask, and two buttons held
	// together would be recorded as one combined value.
	QTest::mouseRelease(probe->NativeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
	QTest::mousePress(probe->NativeWidget(), Qt::RightButton, Qt::NoModifier, QPoint(5, 6));
	QTest::mouseRelease(probe->NativeWidget(), Qt::RightButton, Qt::NoModifier, QPoint(5, 6));
	EXPECT_EQ(probe->buttons, (std::vector<int32>{B_PRIMARY_MOUSE_BUTTON, B_SECONDARY_MOUSE_BUTTON}));
	// In view coordinates, with the scroll origin.
	EXPECT_EQ(probe->at, BPoint(5, 36));
}

TEST_F(Controls, AWorkerHoldingTheLockChangesAViewAndItsRepaintFollows)
{
	auto* probe = new Probe;
	window->Lock();
	window->AddChild(probe);
	window->Unlock();
	std::unique_ptr<BBitmap> before(picture_of(probe));
	EXPECT_EQ(before->ColorAt(50, 50), make_color(255, 0, 0));
	std::thread worker([&] {
		// The worker changes the colour and asks for the repaint in one hold of the lock, so a
		// drawing made under that lock cannot see one without the other. It draws nothing itself.
		window->Lock();
		probe->color = make_color(0, 0, 255);
		probe->Invalidate();
		window->Unlock();
	});
	worker.join();
	// Read after join(), during which this thread has handled no events, so the repaint is still
	// to come and must raise the count above this value.
	const int draws = probe->draws.load();
	ASSERT_TRUE(run_until([&] { return probe->draws.load() > draws; }, 1000));
	// Taken only after the count has risen, so that the drawing done for a picture cannot pass for
	// the repaint.
	std::unique_ptr<BBitmap> after(picture_of(probe));
	EXPECT_EQ(after->ColorAt(50, 50), make_color(0, 0, 255));
}

TEST_F(Controls, ADragCarriesItsMessageAndImageAndIsOnlyRecordedOffscreen)
{
	auto* probe = new Probe;
	window->Lock();
	window->AddChild(probe);
	// Drags are counted across tests, so only the difference is compared.
	const int32 before = drag_count();
	BMessage drag('xxxx');
	// The bitmap is handed over with the call and not deleted here, while the message stays a
	// local of the test.
	probe->DragMessage(&drag, new BBitmap(BRect(0, 0, 40, 12), B_RGBA32, true), B_OP_ALPHA,
		BPoint(40, 12));
	window->Unlock();
	EXPECT_EQ(drag_count(), before + 1);
	ASSERT_NE(last_drag_message(), nullptr);
	EXPECT_EQ(last_drag_message()->what, 'xxxx');
	// The message was sent with a code and no fields, and the drag must not add any of its own.
	EXPECT_TRUE(last_drag_message()->IsEmpty());
	EXPECT_EQ(last_drag_image_bounds(), BRect(0, 0, 40, 12));
	EXPECT_EQ(last_drag_offset(), BPoint(40, 12));
}

TEST_F(Controls, TheCloseBoxClosesOnlyWhenQuitRequestedAgrees)
{
	window->mayQuit = false;
	window->NativeWidget()->close();
	run_for(20);
	// The refused close must leave the fixture's window both counted and visible.
	EXPECT_EQ(test_app()->CountWindows(), 1);
	EXPECT_TRUE(window->NativeWidget()->isVisible());
	window->mayQuit = true;
	// The agreeing case uses a second window, so the count goes from 1 to 2 and back, and the
	// fixture's window remains. The pointer is not used after close(), as the window is gone once
	// the count drops.
	auto* closing = new Recorder(BRect(40, 40, 339, 239));
	closing->Show();
	run_for(10);
	closing->NativeWidget()->close();
	ASSERT_TRUE(run_until([&] { return test_app()->CountWindows() == 1; }));
}

}

TEST_F(Controls, EveryControlThatTakesTheKeyboardShowsAMarkWhileItHasIt)
{
	QWidget* native = window->NativeWidget();
	native->activateWindow();
	// Key presses move the focus only in an active window, and activation takes effect some time
	// after it is requested.
	ASSERT_TRUE(QTest::qWaitForWindowActive(native));
	// A list does not own its rows: the test deletes them after their lists.
	std::vector<std::unique_ptr<BStringItem>> rows;
	// Serves both kinds of list, as an outline list is a BListView too. The lists get raw
	// pointers, which stay valid when the vector grows: that moves the unique_ptrs, not the rows
	// they own.
	auto list = [&rows](BListView* view) {
		for (const char* text : {"text/plain", "image/png"}) {
			rows.push_back(std::make_unique<BStringItem>(text));
			view->AddItem(rows.back().get());
		}
		return new BScrollView("scroll", view, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true);
	};
	auto strip = [] {
		auto* tabs = new BTabView(BRect(10, 10, 289, 149), "tabs", B_WIDTH_FROM_LABEL);
		tabs->AddTab(new BView(BRect(5, 5, 50, 50), "first", B_FOLLOW_ALL, 0));
		tabs->AddTab(new BView(BRect(5, 5, 50, 50), "second", B_FOLLOW_ALL, 0));
		return tabs;
	};
	struct Case {
		const char* kind;
		// What is added to the window: the control, or a frame around it.
		BView* shown;
	};
	// All the controls are built at once, but each is attached only in its own round, so Tab has a
	// single control to reach.
	const Case cases[] = {
		{"check box", new BCheckBox(BRect(10, 10, 149, 29), "c", "Identify", nullptr)},
		{"button", new BButton(BRect(10, 10, 149, 34), "b", "Check", nullptr)},
		{"text field", new BTextControl(BRect(10, 10, 249, 34), "t", "From:", "text/plain", nullptr)},
		{"list", list(new BListView(BRect(10, 10, 149, 99), "l"))},
		{"outline", list(new BOutlineListView(BRect(10, 10, 149, 99), "o"))},
		{"tab strip", strip()},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.kind);
		window->Lock();
		window->AddChild(c.shown);
		window->Unlock();
		run_for(10);
		QWidget* shown = c.shown->NativeWidget();
		// Drops any focus present, so that the first picture is free of a mark and Tab starts from
		// nowhere.
		if (QApplication::focusWidget() != nullptr)
			QApplication::focusWidget()->clearFocus();
		run_for(10);
		// Turned into a QImage because QPixmap has no comparison of contents.
		const QImage without = shown->grab().toImage();
		// The keyboard brings the focus: the one control to take it.
		QTest::keyClick(native, Qt::Key_Tab);
		run_for(10);
		ASSERT_NE(QApplication::focusWidget(), nullptr);
		// isAncestorOf() is false for the widget itself, so both cases are needed: the focus on
		// the control, or on a widget within it, such as the list in its scroll view.
		EXPECT_TRUE(shown->isAncestorOf(QApplication::focusWidget()) || shown == QApplication::focusWidget());
		const QImage with = shown->grab().toImage();
		EXPECT_NE(with, without) << "no pixel shows the focus";
		window->Lock();
		// Taken out before the next round, where Tab could otherwise stop at this control; the
		// rows outlive the list that points to them.
		c.shown->RemoveSelf();
		window->Unlock();
		delete c.shown;
	}
}
