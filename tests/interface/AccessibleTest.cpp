// What a screen reader learns of each kind of view through Qt's own
// accessibility interface, on real widgets offscreen: roles, names, states,
// actions, the rows of lists and the tabs of a strip. (Qt hands out events
// only while a screen reader listens: the test through the real bus sees
// them.)
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <vector>

#include "platform/app/BMessage.h"
#include "platform/interface/BBox.h"
#include "platform/interface/BButton.h"
#include "platform/interface/BCheckBox.h"
#include "platform/interface/BListView.h"
#include "platform/interface/BOutlineListView.h"
#include "platform/interface/BScrollView.h"
#include "platform/interface/BStringItem.h"
#include "platform/interface/BTabView.h"
#include "platform/interface/BTextControl.h"
#include "platform/interface/BTextView.h"
#include "platform/interface/BWindow.h"
#include "tests/common/TestApp.h"
#include "tests/interface/WindowFixture.h"

namespace {

// The tests work on the fixture's window and ask Qt for the interface of the widget behind a view.
// Calls that change an attached view are made under the window's lock; the accessible actions are
// called without it.
class Accessible : public WindowFixture {
protected:
	Accessible() : WindowFixture(BRect(40, 40, 439, 339)) {}
	// The lock is given up before run_for(), so that whatever runs in that time can take it. A
	// test that takes its view out of the window again also deletes it.
	void Add(BView* view)
	{
		window->Lock();
		window->AddChild(view);
		window->Unlock();
		run_for(5);
	}
	// This asks for the view's outer widget. Where the role sits on a Qt widget inside it, as with
	// buttons, text fields and texts, the tests look that child up themselves. Qt's cache owns the
	// interface, so nobody here deletes it.
	static QAccessibleInterface* Of(BView* view)
	{
		return QAccessible::queryAccessibleInterface(view->NativeWidget());
	}
	static QString Name(QAccessibleInterface* part) { return part->text(QAccessible::Name); }
};

}

TEST_F(Accessible, ACheckBoxIsNamedByItsLabelAndToggles)
{
	auto* box = new BCheckBox(BRect(10, 10, 149, 29), "c", "Identify", new BMessage('tick'));
	Add(box);
	QAccessibleInterface* part = Of(box);
	ASSERT_NE(part, nullptr);
	EXPECT_EQ(part->role(), QAccessible::CheckBox);
	EXPECT_EQ(Name(part), "Identify");
	EXPECT_TRUE(part->state().checkable);
	EXPECT_FALSE(part->state().checked);
	QAccessibleActionInterface* actions = part->actionInterface();
	ASSERT_NE(actions, nullptr);
	ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
	// The action must take the same way as a click: it changes the value before it returns, and
	// the box's message follows.
	actions->doAction(QAccessibleActionInterface::toggleAction());
	EXPECT_EQ(box->Value(), B_CONTROL_ON);
	EXPECT_TRUE(part->state().checked);
	// The message may reach the window later than the value changes, hence the wait. Comparing the
	// whole list also shows that nothing but one 'tick' had come by then.
	run_until([&] { return !window->codes.empty(); });
	EXPECT_EQ(window->codes, std::vector<uint32>{'tick'}) << "as a click does";

	window->Lock();
	box->SetEnabled(false);
	window->Unlock();
	EXPECT_TRUE(part->state().disabled);
	// The box is on at this point, so a toggle that got through would turn it off and show in the
	// value.
	actions->doAction(QAccessibleActionInterface::toggleAction());
	EXPECT_EQ(box->Value(), B_CONTROL_ON) << "a disabled box stays as it is";
}

TEST_F(Accessible, ButtonsAndTextFieldsAreNamedAndAFieldsValueIsSettable)
{
	auto* button = new BButton(BRect(10, 10, 89, 34), "b", "Add", new BMessage('cadd'));
	auto* field = new BTextControl(BRect(10, 50, 249, 74), "t", "From:", "text/x-old", nullptr);
	Add(button);
	Add(field);
	// The role and the label belong to the QPushButton inside the view's widget. If there were
	// none, Qt would return no interface for the null pointer and the assertion would end the test
	// before it is used.
	QAccessibleInterface* push =
		QAccessible::queryAccessibleInterface(button->NativeWidget()->findChild<QPushButton*>());
	ASSERT_NE(push, nullptr);
	EXPECT_EQ(push->role(), QAccessible::Button);
	EXPECT_EQ(Name(push), "Add");

	auto* edit = field->NativeWidget()->findChild<QLineEdit*>();
	QAccessibleInterface* text = QAccessible::queryAccessibleInterface(edit);
	ASSERT_NE(text, nullptr);
	EXPECT_EQ(text->role(), QAccessible::EditableText);
	EXPECT_EQ(Name(text), "From:");
	EXPECT_EQ(text->text(QAccessible::Value), "text/x-old");
	// The text is set on the inner QLineEdit from Qt's side and read back from the BTextControl,
	// so this fails if the two hold separate texts.
	text->setText(QAccessible::Value, "text/x-new");
	EXPECT_STREQ(field->Text(), "text/x-new") << "a screen reader's text reaches the control";
}

TEST_F(Accessible, AViewsInterfacesGoWithItsWidgets)
{
	// Qt's cache keeps an interface under its object's address until the
	// object says it is destroyed; one left behind would be handed to the
	// next widget there, without a widget.
	auto* button = new BButton(BRect(10, 10, 89, 34), "b", "Add", new BMessage('cadd'));
	Add(button);
	// A QPointer becomes null when its object is destroyed, which lets the wait below see the end
	// of the widget without touching freed memory.
	QPointer<QPushButton> push = button->NativeWidget()->findChild<QPushButton*>();
	// The id has to be taken while the button lives; afterwards it is the only handle left for
	// asking the cache.
	const QAccessible::Id id = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(push.data()));
	window->Lock();
	// The view leaves the window before it is deleted, both under one lock, so the window never
	// holds a deleted child.
	button->RemoveSelf();
	delete button;
	window->Unlock();
	EXPECT_TRUE(run_until([&push] {
		// Qt holds back objects given to deleteLater() until an event loop takes them. Sending the
		// DeferredDelete events by hand destroys them here, and run_until() repeats it until the
		// button is gone.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		return push.isNull();
	}));
	// accessibleInterface() only looks the id up and makes no new interface, so null means that
	// the entry has left the cache.
	EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

TEST_F(Accessible, ATabStripListsItsTabsAndNamesItsPages)
{
	auto* strip = new BTabView(BRect(0, 0, 299, 199), "tabs", B_WIDTH_FROM_LABEL);
	auto* first = new BView(BRect(5, 5, 100, 100), "first", B_FOLLOW_ALL, 0);
	auto* second = new BView(BRect(5, 5, 100, 100), "second", B_FOLLOW_ALL, 0);
	Add(strip);
	window->Lock();
	strip->AddTab(first);
	strip->AddTab(second);
	// The labels are set after the tabs exist, so the names checked below must come from the
	// present labels and not from the views' names "first" and "second".
	strip->TabAt(0)->SetLabel("Illegal MIME Types");
	strip->TabAt(1)->SetLabel("Auto-Conversion");
	window->Unlock();
	run_for(5);

	QAccessibleInterface* list = Of(strip);
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(list->role(), QAccessible::PageTabList);
	// At least two, not exactly two: the strip may have further children, as long as the tabs come
	// first and in order.
	ASSERT_GE(list->childCount(), 2);
	QAccessibleInterface* tabs[] = {list->child(0), list->child(1)};
	const char* names[] = {"Illegal MIME Types", "Auto-Conversion"};
	// Parent and index are checked from both ends, since a screen reader walks the tree up as well
	// as down. The first tab counts as selected though nothing has selected it here.
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(tabs[i]->role(), QAccessible::PageTab);
		EXPECT_EQ(Name(tabs[i]), names[i]);
		EXPECT_EQ(tabs[i]->parent(), list);
		EXPECT_EQ(list->indexOfChild(tabs[i]), i);
		EXPECT_EQ(tabs[i]->state().selected, i == 0);
		EXPECT_TRUE(list->rect().contains(tabs[i]->rect()));
	}
	QAccessibleInterface* page = Of(first);
	ASSERT_NE(page, nullptr);
	EXPECT_EQ(Name(page), "Illegal MIME Types") << "a page is named by its tab";
	// Pressing the second tab has to switch the strip itself. The interfaces fetched before the
	// press are asked again, so their state must be worked out at each call.
	tabs[1]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
	EXPECT_EQ(strip->Selection(), 1);
	EXPECT_TRUE(tabs[1]->state().selected);
	EXPECT_FALSE(tabs[0]->state().selected);
}

TEST_F(Accessible, ListsHaveOneChildPerRowShownAndTellTheCurrentRow)
{
	auto* flat = new BListView(BRect(10, 10, 189, 109), "flat");
	auto* outline = new BOutlineListView(BRect(200, 10, 389, 109), "outline");
	Add(flat);
	Add(outline);
	window->Lock();
	for (const char* text : {"text/plain", "image/png", "audio/aac"})
		flat->AddItem(new BStringItem(text));
	auto* group = new BStringItem("application/x-bad");
	outline->AddItem(group);
	// Each row goes directly below its group.
	outline->AddUnder(new BStringItem("/data/two"), group);
	// Added last, this row pushes "/data/two" down, so the group's rows read one, two in the table
	// below.
	outline->AddUnder(new BStringItem("/data/one"), group);
	outline->AddItem(new BStringItem("text/x-odd"));
	window->Unlock();

	struct Case {
		BListView* list;
		QAccessible::Role role;
		QAccessible::Role rowRole;
		std::vector<const char*> rows;
	};
	const Case cases[] = {
		{flat, QAccessible::List, QAccessible::ListItem, {"text/plain", "image/png", "audio/aac"}},
		{outline, QAccessible::Tree, QAccessible::TreeItem,
			{"application/x-bad", "/data/one", "/data/two", "text/x-odd"}},
	};
	// Both lists go through the same steps. Each needs at least three rows, because row 1 is
	// selected by the list and row 2 by an action.
	for (const Case& c : cases) {
		SCOPED_TRACE(c.list->Name());
		QAccessibleInterface* list = Of(c.list);
		ASSERT_NE(list, nullptr);
		EXPECT_EQ(list->role(), c.role);
		ASSERT_EQ(list->childCount(), int(c.rows.size()));
		for (int i = 0; i < int(c.rows.size()); i++) {
			QAccessibleInterface* row = list->child(i);
			EXPECT_EQ(row->role(), c.rowRole);
			EXPECT_EQ(Name(row), c.rows[i]);
			EXPECT_EQ(list->indexOfChild(row), i);
			EXPECT_EQ(list->child(i), row) << "the same object each time";
			// Nothing has been selected yet, so a row that claims to be would be wrong here.
			EXPECT_FALSE(row->state().selected);
		}

		// The selected row is the current one, focused while the list has the keyboard.
		window->Lock();
		c.list->MakeFocus(true);
		c.list->Select(1);
		window->Unlock();
		EXPECT_TRUE(list->child(1)->state().selected);
		// Offscreen, the window need not get the keyboard. The expectation therefore follows the
		// widget: row 1 while it has the focus, no row otherwise.
		EXPECT_EQ(list->focusChild(), c.list->NativeWidget()->hasFocus() ? list->child(1) : nullptr);
		// Row 1 is selected at this point, so the change to 2 can only come from the press.
		list->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
		EXPECT_EQ(c.list->CurrentSelection(), 2);
	}

	// A group shows whether it is open; closing it leaves its rows out.
	QAccessibleInterface* tree = Of(outline);
	QAccessibleInterface* top = tree->child(0);
	EXPECT_TRUE(top->state().expandable);
	EXPECT_TRUE(top->state().expanded);
	// Row 3 is "text/x-odd", which has no rows under it and so must not offer to open.
	EXPECT_FALSE(tree->child(3)->state().expandable);
	top->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
	EXPECT_TRUE(top->state().collapsed);
	// Closing the group hides its two rows: of 4 children 2 remain, and "text/x-odd" moves from
	// index 3 to 1.
	ASSERT_EQ(tree->childCount(), 2);
	EXPECT_EQ(Name(tree->child(1)), "text/x-odd");

	// The lists do not own their rows.
	std::vector<BListItem*> rows;
	// The rows are collected while the lists can still name them, and deleted at the end of the
	// test.
	for (int32 i = 0; i < flat->CountItems(); i++)
		rows.push_back(flat->ItemAt(i));
	// The group is closed, so counting only the rows shown would give 2 and leak the two hidden
	// ones. The full list gives all 4, which makes 7 rows with those of the flat list.
	for (int32 i = 0; i < outline->FullListCountItems(); i++)
		rows.push_back(outline->FullListItemAt(i));
	window->Lock();
	flat->RemoveSelf();
	outline->RemoveSelf();
	window->Unlock();
	// The lists go before their rows, so no list is left pointing at a deleted row.
	delete flat;
	delete outline;
	for (BListItem* row : rows)
		delete row;
}

// A list without a name of its own is named by the box it is in, else by
// the page it is on (through a scroll view); its own name comes first, and
// a view of check boxes can be read as a list too.
TEST_F(Accessible, ListsAreNamedByTheirBoxOrTheirPage)
{
	// The page is put together before any of it is in the window, so no lock is needed until the
	// strip has been added.
	auto* strip = new BTabView(BRect(0, 0, 399, 299), "tabs", B_WIDTH_FROM_LABEL);
	auto* page = new BView(BRect(5, 5, 390, 260), "page", B_FOLLOW_ALL, 0);
	auto* onPage = new BOutlineListView(BRect(0, 0, 89, 99), "");
	// The list has no name and its direct parent is a scroll view, also without one, so the search
	// for a name has to climb on to the page.
	page->AddChild(new BScrollView("", onPage, B_FOLLOW_LEFT, 0, false, true));
	auto* box = new BBox(BRect(120, 0, 259, 119), "box");
	box->SetLabel("Rules");
	// This list is on the same page, but the box is nearer: it must be called "Rules" and not by
	// the tab.
	auto* inBox = new BListView(BRect(5, 20, 99, 99), "");
	box->AddChild(inBox);
	page->AddChild(box);
	auto* named = new BListView(BRect(270, 0, 369, 49), "");
	named->SetAccessibleName("Own");
	page->AddChild(named);
	// A plain view becomes a list by its role alone. It has no rows of its own, so its one child
	// is the check box's interface.
	auto* boxes = new BView(BRect(270, 60, 369, 119), "", B_FOLLOW_LEFT, B_WILL_DRAW);
	boxes->SetAccessibleRole(B_ACCESSIBLE_LIST);
	boxes->AddChild(new BCheckBox(BRect(0, 0, 99, 19), "", "/", nullptr));
	page->AddChild(boxes);
	Add(strip);
	window->Lock();
	strip->AddTab(page);
	// The tab gets its label last, after the lists are in place, so a name worked out when they
	// were made would miss it.
	strip->TabAt(0)->SetLabel("Illegal MIME Types");
	window->Unlock();
	run_for(5);

	EXPECT_EQ(Of(onPage)->role(), QAccessible::Tree);
	EXPECT_EQ(Name(Of(onPage)), "Illegal MIME Types");
	EXPECT_EQ(Name(Of(inBox)), "Rules");
	EXPECT_EQ(Name(Of(named)), "Own");
	EXPECT_EQ(Of(boxes)->role(), QAccessible::List);
	EXPECT_EQ(Name(Of(boxes)), "Illegal MIME Types");
	ASSERT_EQ(Of(boxes)->childCount(), 1);
	EXPECT_EQ(Of(boxes)->child(0)->role(), QAccessible::CheckBox);
}

TEST_F(Accessible, TextsGroupsAndAnimationsSayWhatTheyAre)
{
	const BRect frame(10, 10, 209, 59);
	// The second rectangle is the text's area in the view's own coordinates: the frame (10, 10,
	// 209, 59) moved to the origin gives (0, 0, 199, 49).
	auto* info = new BTextView(frame, "info", frame.OffsetToCopy(0, 0), B_FOLLOW_LEFT, B_WILL_DRAW);
	// Being read-only is what turns the view into static text, whose content is its name; the
	// editable field in the test above has its content as the value.
	info->MakeEditable(false);
	info->SetText(" Tested 1 file in 0 folders");
	auto* group = new BBox(BRect(10, 70, 209, 149), "group");
	group->SetLabel("Automatic");
	auto* bar = new BView(BRect(220, 10, 229, 29), "bar", B_FOLLOW_LEFT, B_WILL_DRAW);
	// A plain view says nothing of its purpose to Qt, so the role has to be given by hand.
	bar->SetAccessibleRole(B_ACCESSIBLE_ANIMATION);
	Add(info);
	Add(group);
	Add(bar);

	auto* edit = info->NativeWidget()->findChild<QPlainTextEdit*>();
	QAccessibleInterface* text = QAccessible::queryAccessibleInterface(edit);
	ASSERT_NE(text, nullptr);
	EXPECT_EQ(text->role(), QAccessible::StaticText);
	EXPECT_EQ(Name(text), " Tested 1 file in 0 folders");
	window->Lock();
	// The interface fetched before the change is asked again, so the name must follow the text.
	// The leading space belongs to it and is not trimmed.
	info->SetText(" Tested 2 files in 1 folder");
	window->Unlock();
	EXPECT_EQ(Name(text), " Tested 2 files in 1 folder");

	EXPECT_EQ(Of(group)->role(), QAccessible::Grouping);
	EXPECT_EQ(Name(Of(group)), "Automatic");
	EXPECT_EQ(Of(bar)->role(), QAccessible::Animation);
}
