/*
 * Lets a screen reader name, walk through and operate the kit's views, including rows and tabs
 * that are drawn without widgets of their own. After install() has registered Factory, Qt calls it
 * with an object, and it picks an interface by the view's type, role or place. Lists and tab
 * strips make their rows and tabs on demand, known by owner and index, so what these say is read
 * from the view when asked, under its window's lock. In the other direction, notify and
 * current_changed go through the view's state to send Qt events about a view or one of its parts.
 */
#include "platform/interface/ViewAccessible.h"

#include <QAccessibleWidget>
#include <QPlainTextEdit>
#include <map>

#include "platform/app/GuiQueue.h"
#include "platform/interface/BBox.h"
#include "platform/interface/BCheckBox.h"
#include "platform/interface/BListView.h"
#include "platform/interface/BOutlineListView.h"
#include "platform/interface/BTab.h"
#include "platform/interface/BTabView.h"
#include "platform/interface/BTextView.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/QtConvert.h"
#include "platform/interface/ViewState.h"
#include "platform/interface/ViewWidget.h"

namespace {

// The window's lock while a screen reader reads a view: workers change the
// lists' rows under it.
class ViewLock {
public:
	// The window is looked up once and kept, so the destructor unlocks the same window that was
	// locked here. A null view, or one that is in no window, locks nothing.
	explicit ViewLock(BView* view) : mWindow(view != nullptr ? view->Window() : nullptr)
	{
		if (mWindow != nullptr)
			mWindow->Lock();
	}
	~ViewLock()
	{
		if (mWindow != nullptr)
			mWindow->Unlock();
	}
	// A copy would unlock the window a second time.
	ViewLock(const ViewLock&) = delete;
	ViewLock& operator=(const ViewLock&) = delete;

private:
	BWindow* mWindow;
};

// The tab strip that shows the view as a page, and the page's tab index.
BTabView* StripOfPage(BView* view, int32* index)
{
	// A page sits two levels below its strip: page, container view, strip. The container must be
	// the strip's own ContainerView, since another child of the strip could hold views too. The
	// index is written only when a strip is returned.
	BView* container = view->Parent();
	auto* strip = container != nullptr ? dynamic_cast<BTabView*>(container->Parent()) : nullptr;
	if (strip == nullptr || strip->ContainerView() != container)
		return nullptr;
	for (int32 i = 0; i < strip->CountTabs(); i++)
		if (strip->ViewForTab(i) == view) {
			*index = i;
			return strip;
		}
	return nullptr;
}

// A view the kit draws on its own widget. It is named by its label, the
// name it was given, or (a page) its tab's label.
class DrawnViewAccessible : public QAccessibleWidget {
public:
	DrawnViewAccessible(ViewWidget* widget, QAccessible::Role role)
		: QAccessibleWidget(widget, role)
	{
	}

	QString text(QAccessible::Text kind) const override
	{
		BView* view = View();
		// Only the name is made here; descriptions, values and the like stay with Qt.
		if (kind != QAccessible::Name || view == nullptr)
			return QAccessibleWidget::text(kind);
		ViewLock lock(view);
		return Name(view);
	}

	QAccessible::State state() const override
	{
		QAccessible::State state = QAccessibleWidget::state();
		// For a control the kit's own enabled flag replaces what Qt read from the widget; other
		// views keep Qt's answer.
		if (auto* control = dynamic_cast<BControl*>(View()))
			state.disabled = !control->IsEnabled();
		return state;
	}

protected:
	// The cast relies on ForView, which makes these objects for a ViewWidget only. The view can be
	// null, so callers test it.
	BView* View() const { return static_cast<ViewWidget*>(widget())->View(); }

	// The sources are tried in order and the first that applies wins: the given name, a control's
	// or box's label, the tab's label for a page, then the holder for a list. The caller holds the
	// window's lock.
	virtual QString Name(BView* view) const
	{
		if (*view->AccessibleName() != '\0')
			return qt_convert::text(view->AccessibleName());
		// A control ends the search here even when its label is empty, so it never takes the name
		// of a page or holder.
		if (auto* control = dynamic_cast<BControl*>(view))
			return qt_convert::text(control->Label());
		if (auto* box = dynamic_cast<BBox*>(view))
			return box->Label() != nullptr ? qt_convert::text(box->Label()) : QString();
		int32 index;
		if (BTabView* strip = StripOfPage(view, &index))
			return qt_convert::text(strip->TabAt(index)->Label());
		if (dynamic_cast<BListView*>(view) != nullptr || view->AccessibleRole() == B_ACCESSIBLE_LIST)
			return HolderName(view);
		return QString();
	}

private:
	// A list without a name of its own is named by what holds it: the
	// label of the box it is in, else the title of the page it is on.
	static QString HolderName(BView* view)
	{
		// The walk goes outwards, so the nearest holder wins. A box without a label is passed
		// over: a list in such a box on a page whose tab says "Fonts" is named "Fonts".
		for (BView* holder = view->Parent(); holder != nullptr; holder = holder->Parent()) {
			if (auto* box = dynamic_cast<BBox*>(holder); box != nullptr && box->Label() != nullptr)
				return qt_convert::text(box->Label());
			int32 index;
			if (BTabView* strip = StripOfPage(holder, &index))
				return qt_convert::text(strip->TabAt(index)->Label());
		}
		return QString();
	}
};

// Adds the check mark and a toggle action to a drawn view. Both are read from and written to the
// BCheckBox itself, so no second copy of the value can go stale.
class CheckBoxAccessible : public DrawnViewAccessible {
public:
	explicit CheckBoxAccessible(ViewWidget* widget)
		: DrawnViewAccessible(widget, QAccessible::CheckBox)
	{
	}

	QAccessible::State state() const override
	{
		QAccessible::State state = DrawnViewAccessible::state();
		state.checkable = true;
		// Any value other than B_CONTROL_OFF is reported as checked, which matches doAction, where
		// any such value is switched to off.
		if (auto* box = dynamic_cast<BCheckBox*>(View()))
			state.checked = box->Value() != B_CONTROL_OFF;
		return state;
	}

	QStringList actionNames() const override
	{
		return QStringList{toggleAction()} << QAccessibleWidget::actionNames();
	}

	void doAction(const QString& action) override
	{
		auto* box = dynamic_cast<BCheckBox*>(View());
		// Toggle and press do the same thing here; other actions, such as setting the focus, are
		// Qt's.
		if (action != toggleAction() && action != pressAction()) {
			QAccessibleWidget::doAction(action);
			return;
		}
		if (box == nullptr || !box->IsEnabled())
			return;
		ViewLock lock(box);
		// The value is set before Invoke, so whatever the invocation triggers already finds the
		// new value, as after a click.
		box->SetValue(box->Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		box->Invoke();
	}
};

// A child of a list or strip that has no widget of its own: a row or a tab,
// known by its index. It speaks for whatever is at that index now.
class PartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
	// Holds no pointer to the row or tab, only the widget and the index, so rows can be removed
	// without leaving this object with a dangling item.
	PartAccessible(ViewWidget* owner, int index) : mOwner(owner), mIndex(index) {}

	bool isValid() const override
	{
		BView* view = View();
		if (view == nullptr)
			return false;
		ViewLock lock(view);
		// Validity follows the present count. With five rows index 4 is valid; after one is
		// removed it is not, and it becomes valid again when a row is added.
		return mIndex < CountParts(view);
	}
	// With no QObject behind it, Qt cannot find or delete a part by its object;
	// WithPartsAccessible registers it and deletes it by id instead.
	QObject* object() const override { return nullptr; }
	QWindow* window() const override
	{
		return mOwner != nullptr ? mOwner->window()->windowHandle() : nullptr;
	}
	QAccessibleInterface* childAt(int, int) const override { return nullptr; }
	QAccessibleInterface* parent() const override
	{
		return mOwner != nullptr ? QAccessible::queryAccessibleInterface(mOwner.data()) : nullptr;
	}
	QAccessibleInterface* child(int) const override { return nullptr; }
	int childCount() const override { return 0; }
	int indexOfChild(const QAccessibleInterface*) const override { return -1; }
	void setText(QAccessible::Text, const QString&) override {}
	QRect rect() const override
	{
		BView* view = View();
		if (view == nullptr)
			return QRect();
		ViewLock lock(view);
		const BRect frame = Frame(view);
		// An empty rectangle contains no point, so childAt passes over such a part.
		if (!frame.IsValid())
			return QRect();
		// The frame is in the view's coordinates, and subtracting the origin gives the widget's.
		// With an origin of y = 100, a row whose top is at 120 starts 20 below the widget's top.
		// Only the corner is then mapped to the screen; the size is kept.
		const BPoint origin = BViewState::Of(view)->origin;
		const QRect local = qt_convert::pixels(frame.OffsetByCopy(-origin.x, -origin.y));
		return QRect(mOwner->mapToGlobal(local.topLeft()), local.size());
	}
	// Qt reaches actionNames and doAction only through this call; without it a part would appear
	// to have no actions.
	void* interface_cast(QAccessible::InterfaceType type) override
	{
		return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
			: nullptr;
	}
	QStringList keyBindingsForAction(const QString&) const override { return {}; }

	int Index() const { return mIndex; }

protected:
	BView* View() const { return mOwner != nullptr ? mOwner->View() : nullptr; }
	// Called with the window's lock held and a view that is not null; the subclasses cast it
	// without a check.
	virtual int CountParts(BView* view) const = 0;
	virtual BRect Frame(BView* view) const = 0;

	// A QPointer turns null when the widget is destroyed, so a part that a screen reader still
	// holds answers as invalid.
	QPointer<ViewWidget> mOwner;
	int mIndex;
};

// A row of a list or outline. The item is fetched again by index in each call and used only while
// the lock is held, because a worker may take it out afterwards.
class RowAccessible : public PartAccessible {
public:
	using PartAccessible::PartAccessible;

	// The list's rows (its lock held); the list's object counts its parts by it.
	static int Count(BView* list) { return static_cast<BListView*>(list)->CountItems(); }

	QString text(QAccessible::Text kind) const override
	{
		BListView* list = List();
		if (kind != QAccessible::Name || list == nullptr)
			return QString();
		ViewLock lock(list);
		BListItem* item = list->ItemAt(mIndex);
		return item != nullptr ? qt_convert::text(item->AccessibleText().String()) : QString();
	}

	QAccessible::Role role() const override
	{
		return dynamic_cast<BOutlineListView*>(List()) != nullptr ? QAccessible::TreeItem
			: QAccessible::ListItem;
	}

	QAccessible::State state() const override
	{
		QAccessible::State state;
		BListView* list = List();
		if (list == nullptr) {
			state.invalid = true;
			return state;
		}
		ViewLock lock(list);
		BListItem* item = list->ItemAt(mIndex);
		if (item == nullptr) {
			state.invalid = true;
			return state;
		}
		state.selectable = true;
		state.focusable = true;
		state.selected = item->IsSelected();
		// A row has no keyboard focus of its own: it counts as focused when it is selected and the
		// list's widget has the focus.
		state.focused = item->IsSelected() && mOwner->hasFocus();
		state.active = state.focused;
		if (auto* outline = dynamic_cast<BOutlineListView*>(list)) {
			// HasSubitems takes an index in the full list, while mIndex counts only the rows
			// shown. The two differ as soon as a row above is collapsed over its subitems.
			const int32 full = outline->FullListIndexOf(item);
			if (outline->HasSubitems(full)) {
				state.expandable = true;
				state.expanded = item->IsExpanded();
				state.collapsed = !item->IsExpanded();
			}
		}
		const BRect bounds = list->Bounds();
		const BRect frame = list->ItemFrame(mIndex);
		// Only the vertical range counts, and a partly shown row is visible. With bounds from 0 to
		// 99, a row from 90 to 109 is visible and one from 110 to 129 is not.
		state.invisible = frame.bottom < bounds.top || frame.top > bounds.bottom;
		state.offscreen = state.invisible;
		return state;
	}

	// Press selects the row; toggle expands or collapses a row with rows under it.
	QStringList actionNames() const override
	{
		QStringList names{pressAction()};
		// state() takes the lock itself, so none is held here.
		if (state().expandable)
			names << toggleAction();
		return names;
	}

	void doAction(const QString& action) override
	{
		BListView* list = List();
		if (list == nullptr)
			return;
		ViewLock lock(list);
		BListItem* item = list->ItemAt(mIndex);
		if (item == nullptr)
			return;
		if (action == pressAction()) {
			// The selection has to change first, since the scrolling goes to whatever is selected.
			list->Select(mIndex);
			list->ScrollToSelection();
		} else if (auto* outline = dynamic_cast<BOutlineListView*>(list); outline != nullptr
				   && action == toggleAction()) {
			if (item->IsExpanded())
				outline->Collapse(item);
			else
				outline->Expand(item);
		}
	}

private:
	// Null both when the widget is gone and when its view is no list, so callers need a single
	// test.
	BListView* List() const { return dynamic_cast<BListView*>(View()); }
	int CountParts(BView* view) const override { return Count(view); }
	BRect Frame(BView* view) const override
	{
		return static_cast<BListView*>(view)->ItemFrame(mIndex);
	}
};

// A tab of a strip, fetched by index under the lock in the same way as a row. Its only action,
// press, selects the tab.
class TabAccessible : public PartAccessible {
public:
	using PartAccessible::PartAccessible;

	// The strip's tabs (its lock held); the strip's object counts its parts by it.
	static int Count(BView* strip) { return static_cast<BTabView*>(strip)->CountTabs(); }

	QString text(QAccessible::Text kind) const override
	{
		BTabView* strip = Strip();
		if (kind != QAccessible::Name || strip == nullptr)
			return QString();
		ViewLock lock(strip);
		BTab* tab = strip->TabAt(mIndex);
		return tab != nullptr ? qt_convert::text(tab->Label()) : QString();
	}
	QAccessible::Role role() const override { return QAccessible::PageTab; }
	QAccessible::State state() const override
	{
		QAccessible::State state;
		BTabView* strip = Strip();
		if (strip == nullptr) {
			state.invalid = true;
			return state;
		}
		ViewLock lock(strip);
		BTab* tab = strip->TabAt(mIndex);
		if (tab == nullptr) {
			state.invalid = true;
			return state;
		}
		state.selectable = true;
		state.focusable = true;
		state.selected = strip->Selection() == mIndex;
		state.focused = state.selected && mOwner->hasFocus();
		state.disabled = !tab->IsEnabled();
		return state;
	}
	QStringList actionNames() const override { return {pressAction()}; }
	void doAction(const QString& action) override
	{
		BTabView* strip = Strip();
		if (action != pressAction() || strip == nullptr)
			return;
		ViewLock lock(strip);
		// A disabled tab still offers the press action, but pressing it changes nothing.
		if (BTab* tab = strip->TabAt(mIndex); tab != nullptr && tab->IsEnabled())
			strip->Select(mIndex);
	}

private:
	BTabView* Strip() const { return dynamic_cast<BTabView*>(View()); }
	int CountParts(BView* view) const override { return Count(view); }
	BRect Frame(BView* view) const override { return static_cast<BTabView*>(view)->TabFrame(mIndex); }
};

// A view whose first children are parts without widgets (rows, tabs), made
// as they are asked for and kept by index; the widgets of its child views
// follow them.
template <class Part>
class WithPartsAccessible : public DrawnViewAccessible {
public:
	WithPartsAccessible(ViewWidget* widget, QAccessible::Role role)
		: DrawnViewAccessible(widget, role)
	{
	}
	// The parts were registered by id and have no QObject whose end would remove them from Qt's
	// cache, so they are deleted here along with their owner.
	~WithPartsAccessible() override
	{
		for (const auto& [index, id] : mParts)
			QAccessible::deleteAccessibleInterface(id);
	}

	// Parts take the first indexes and child widgets the ones after. With five rows and one child
	// widget the count is 6: child(4) is the last row and child(5) is Qt's child 0.
	int childCount() const override { return Parts() + QAccessibleWidget::childCount(); }

	QAccessibleInterface* child(int index) const override
	{
		const int parts = Parts();
		if (index < 0)
			return nullptr;
		if (index >= parts)
			return QAccessibleWidget::child(index - parts);
		// The same index gives the same object again, so a screen reader can keep it. Parts stay
		// in the map when the list shrinks; isValid tells that their index is now past the end.
		if (auto known = mParts.find(index); known != mParts.end())
			return QAccessible::accessibleInterface(known->second);
		auto* part = new Part(static_cast<ViewWidget*>(widget()), index);
		mParts[index] = QAccessible::registerAccessibleInterface(part);
		return part;
	}

	int indexOfChild(const QAccessibleInterface* child) const override
	{
		// A part of another list or strip has the same type, so its parent's widget decides
		// whether it belongs here.
		if (auto* part = dynamic_cast<const Part*>(child))
			return part->parent() != nullptr && part->parent()->object() == widget() ? part->Index() : -1;
		const int index = QAccessibleWidget::indexOfChild(child);
		// The -1 must not be shifted: with five parts it would become 4, the index of the last
		// row.
		return index < 0 ? -1 : Parts() + index;
	}

	QAccessibleInterface* childAt(int x, int y) const override
	{
		// The point and the rectangles are in screen coordinates. The search goes part by part,
		// making the ones not asked for before, and turns to the child widgets when no part
		// contains the point.
		for (int index = 0; index < Parts(); index++) {
			QAccessibleInterface* part = child(index);
			if (part->rect().contains(x, y))
				return part;
		}
		return QAccessibleWidget::childAt(x, y);
	}

protected:
	int Parts() const
	{
		BView* view = View();
		if (view == nullptr)
			return 0;
		ViewLock lock(view);
		return Part::Count(view);
	}

private:
	// Mutable because child() is const in Qt's interface, yet adds the parts it makes.
	mutable std::map<int, QAccessible::Id> mParts;
};

class ListAccessible : public WithPartsAccessible<RowAccessible> {
public:
	ListAccessible(ViewWidget* widget, bool outline)
		: WithPartsAccessible(widget, outline ? QAccessible::Tree : QAccessible::List)
	{
	}

	// Qt's focus stays on the list's widget; the selected row is given as the child that has it.
	// Without a selection, or without the focus, there is none.
	QAccessibleInterface* focusChild() const override
	{
		auto* list = dynamic_cast<BListView*>(View());
		if (list == nullptr || !widget()->hasFocus())
			return nullptr;
		ViewLock lock(list);
		const int32 selected = list->CurrentSelection();
		return selected >= 0 ? child(selected) : nullptr;
	}
};

class TabStripAccessible : public WithPartsAccessible<TabAccessible> {
public:
	explicit TabStripAccessible(ViewWidget* widget)
		: WithPartsAccessible(widget, QAccessible::PageTabList)
	{
	}
};

// A text view the user cannot edit is a static text, read out whole.
class StaticTextAccessible : public QAccessibleWidget {
public:
	explicit StaticTextAccessible(QPlainTextEdit* edit)
		: QAccessibleWidget(edit, QAccessible::StaticText)
	{
	}
	QString text(QAccessible::Text kind) const override
	{
		// The whole text serves as the name, since a static text is announced by its name.
		if (kind == QAccessible::Name)
			return static_cast<QPlainTextEdit*>(widget())->toPlainText();
		return QAccessibleWidget::text(kind);
	}
	// The editor's inner widgets are no part of what is read.
	int childCount() const override { return 0; }
	QAccessibleInterface* child(int) const override { return nullptr; }
	int indexOfChild(const QAccessibleInterface*) const override { return -1; }
	QAccessibleInterface* childAt(int, int) const override { return nullptr; }

	QAccessible::State state() const override
	{
		QAccessible::State state = QAccessibleWidget::state();
		state.readOnly = true;
		state.focusable = false;
		return state;
	}
};

// The order of the tests matters: the first match wins. A list that is itself the page of a tab is
// thus a list, not a pane, and the page test is left for views that nothing above has claimed.
QAccessibleInterface* ForView(ViewWidget* widget)
{
	BView* view = widget->View();
	if (view == nullptr)
		return nullptr;
	if (dynamic_cast<BCheckBox*>(view) != nullptr)
		return new CheckBoxAccessible(widget);
	if (auto* list = dynamic_cast<BListView*>(view))
		return new ListAccessible(widget, dynamic_cast<BOutlineListView*>(list) != nullptr);
	if (dynamic_cast<BTabView*>(view) != nullptr)
		return new TabStripAccessible(widget);
	if (dynamic_cast<BBox*>(view) != nullptr)
		return new DrawnViewAccessible(widget, QAccessible::Grouping);
	if (view->AccessibleRole() == B_ACCESSIBLE_ANIMATION)
		return new DrawnViewAccessible(widget, QAccessible::Animation);
	if (view->AccessibleRole() == B_ACCESSIBLE_LIST)
		return new DrawnViewAccessible(widget, QAccessible::List);
	int32 tab;
	if (StripOfPage(view, &tab) != nullptr)
		return new DrawnViewAccessible(widget, QAccessible::Pane);
	return new DrawnViewAccessible(widget, QAccessible::Client);
}

// Null means that this factory has no interface for the object, and Qt goes on to its own. That is
// also how an editable text view keeps Qt's normal text editing support.
QAccessibleInterface* Factory(const QString&, QObject* object)
{
	if (auto* widget = dynamic_cast<ViewWidget*>(object))
		return ForView(widget);
	if (auto* edit = dynamic_cast<QPlainTextEdit*>(object)) {
		// The edit widget does not know its BTextView; the view is found through the widget it
		// sits in.
		auto* text = dynamic_cast<BTextView*>(ViewWidget::ViewOf(edit->parentWidget()));
		if (text != nullptr && !text->IsEditable())
			return new StaticTextAccessible(edit);
	}
	return nullptr;
}

// The object that stands for the view: a text view's native widget, else
// the view's own.
QObject* ObjectOf(BViewState* state)
{
	if (state->native != nullptr && dynamic_cast<QPlainTextEdit*>(state->native) != nullptr)
		return state->native;
	return state->widget;
}

}

namespace view_accessible {

// Must run before Qt is asked about a view's widget, as Qt keeps the interface it has made for an
// object. Further calls do nothing.
void install()
{
	static bool installed = false;
	if (installed)
		return;
	installed = true;
	QAccessible::installFactory(Factory);
}

// From the GUI thread the event is handed to Qt, which drops it when no one
// listens; from a worker it is queued only while someone does.
static bool Heard()
{
	return gui_queue::in_gui_thread() || QAccessible::isActive();
}

// The child is the index of a row or tab, or -1 for the view itself. Event and child are copied
// into the function because it may run after a worker's call has returned.
void notify(BView* view, QAccessible::Event event, int child)
{
	if (!Heard())
		return;
	BViewState::Of(view)->RunForView([event, child](BViewState* state) {
		QObject* object = ObjectOf(state);
		// The view may have no widget at the time this runs; there is then nothing to report on.
		if (object == nullptr)
			return;
		// Qt wants its own event class for state changes, with the flags that changed. The caller
		// does not say which, so the likely ones are all marked. A set flag means "changed", not
		// "on": the listener reads the value from state().
		if (event == QAccessible::StateChanged) {
			QAccessible::State changed;
			changed.checked = true;
			changed.disabled = true;
			changed.selected = true;
			changed.expanded = true;
			changed.collapsed = true;
			QAccessibleStateChangeEvent change(object, changed);
			change.setChild(child);
			QAccessible::updateAccessibility(&change);
			return;
		}
		QAccessibleEvent note(object, event);
		note.setChild(child);
		QAccessible::updateAccessibility(&note);
	});
}

// Reports the selected row or tab as the view's current child. The selection is read when the
// function runs, not when it is queued, so the index fits the list as it is then.
void current_changed(BView* view)
{
	if (!Heard())
		return;
	BViewState::Of(view)->RunForView([view](BViewState* state) {
		if (state->widget == nullptr)
			return;
		ViewLock lock(view);
		int32 current = -1;
		if (auto* list = dynamic_cast<BListView*>(view))
			current = list->CurrentSelection();
		else if (auto* strip = dynamic_cast<BTabView*>(view))
			current = strip->Selection();
		// Nothing is selected, or the view is neither a list nor a strip.
		if (current < 0)
			return;
		QAccessibleEvent selection(state->widget, QAccessible::Selection);
		selection.setChild(current);
		QAccessible::updateAccessibility(&selection);
		// The focus event moves a screen reader to the new row or tab. It is sent only when the
		// widget has the focus, so that a change in another list does not draw the reader away.
		if (state->widget->hasFocus()) {
			QAccessibleEvent focus(state->widget, QAccessible::Focus);
			focus.setChild(current);
			QAccessible::updateAccessibility(&focus);
		}
	});
}

}
