/*
 * Shows a menu as a QMenuBar at the top level and lets the window update its items before they are
 * used. Build makes the bar's entries anew from the items, first when the widget is created and
 * again on each ItemsChanged once it exists. The window's MenusBeginning runs under its lock
 * before a menu opens and, through ShortcutGate, before a shortcut with Ctrl is matched.
 */
#include "platform/interface/BMenuBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>

#include "platform/interface/BMenuItem.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/MenuPrivate.h"
#include "platform/interface/QtConvert.h"
#include "platform/interface/ViewState.h"

namespace {

// Before a key with Ctrl reaches the shortcuts, the window sets the enabled
// state of its items, as before a menu opens: a shortcut acts on the state
// of now, and a disabled item's shortcut does nothing.
class ShortcutGate : public QObject {
public:
	ShortcutGate(QMenuBar* bar, BWindow* window)
		: QObject(bar), mBar(bar), mWindow(window)
	{
		// Filtering at the application shows key events before the widget they are meant for gets
		// them. As a child of the bar, the filter goes when the bar does.
		qApp->installEventFilter(this);
	}

protected:
	bool eventFilter(QObject* target, QEvent* event) override
	{
		const QEvent::Type type = event->type();
		if (type == QEvent::KeyPress && OpensTheMenus(target, static_cast<QKeyEvent*>(event)))
			return true;
		if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
			// Events are told apart by address, and a later one may reuse it; forgetting it here
			// keeps the next key from being taken for the last.
			mLastOverride = nullptr;
			return false;
		}
		if (type != QEvent::ShortcutOverride || event == mLastOverride
			|| (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier) == 0)
			return false;
		auto* widget = qobject_cast<QWidget*>(target);
		// The filter sees the keys of all windows; only those of the bar's own window count.
		if (widget == nullptr || widget->window() != mBar->window())
			return false;
		// Once a key: the same event then goes up through the parents.
		mLastOverride = event;
		mWindow->Lock();
		mWindow->MenusBeginning();
		mWindow->Unlock();
		// The event is not consumed, so the shortcut is still matched, now against the fresh
		// state.
		return false;
	}

private:
	// F10 opens the first menu, as on the desktop's other programs.
	bool OpensTheMenus(QObject* target, QKeyEvent* key)
	{
		auto* widget = qobject_cast<QWidget*>(target);
		if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::NoModifier || widget == nullptr
			|| widget->window() != mBar->window() || mBar->actions().isEmpty())
			return false;
		mBar->setActiveAction(mBar->actions().first());
		return true;
	}

	QMenuBar* mBar;
	BWindow* mWindow;
	const QEvent* mLastOverride = nullptr;
};

void Build(BMenuBar* menuBar, QMenuBar* bar)
{
	// Starts from an empty bar, so a rebuild does not add the entries a second time.
	bar->clear();
	BWindow* window = menuBar->Window();
	for (int32 i = 0; i < menuBar->CountItems(); i++) {
		BMenuItem* item = menuBar->ItemAt(i);
		if (item->IsSeparator()) {
			bar->addSeparator();
			continue;
		}
		// The & in front marks the Alt letter, and those in the label are doubled to show as
		// themselves: "R&D" becomes "&R&&D".
		if (BMenu* submenu = item->Submenu()) {
			// Alt and the first letter open it.
			QMenu* menu = bar->addMenu(QStringLiteral("&")
				+ qt_convert::text(item->Label()).replace(QLatin1Char('&'), QStringLiteral("&&")));
			menu->setEnabled(item->IsEnabled());
			BMenuState::Fill(submenu, menu, window);
			// The window gets its say before a menu of its bar opens.
			QObject::connect(menu, &QMenu::aboutToShow, [window] {
				if (window == nullptr)
					return;
				window->Lock();
				window->MenusBeginning();
				window->Unlock();
			});
			QObject::connect(menu, &QMenu::aboutToHide, [window] {
				if (window == nullptr)
					return;
				window->Lock();
				window->MenusEnded();
				window->Unlock();
			});
			continue;
		}
		QAction* action = BMenuItemState::Action(item, bar);
		bar->addAction(action);
		QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
		QObject::connect(action, &QAction::triggered, [item, window] { BMenuState::Choose(item, window); });
	}
}

}

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout,
	bool resizeToFit)
	: BMenu(name, layout), mResizeToFit(resizeToFit)
{
	// BMenu set up the view with a small fixed frame and flags of its own; the caller's values
	// replace them here.
	SetResizingMode(resizingMode);
	SetFlags(B_WILL_DRAW | B_FRAME_EVENTS);
	MoveTo(frame.LeftTop());
	ResizeTo(frame.Width(), frame.Height());
	SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
	if (resizeToFit)
		ResizeToPreferred();
}

BMenuBar::~BMenuBar()
{
}

void BMenuBar::AttachedToWindow()
{
	BMenu::AttachedToWindow();
	// The first bar attached becomes the key menu bar; a later one leaves it in place, and on
	// detaching a bar gives up the role only if it holds it.
	if (Window()->KeyMenuBar() == nullptr)
		Window()->SetKeyMenuBar(this);
}

void BMenuBar::DetachedFromWindow()
{
	if (Window()->KeyMenuBar() == this)
		Window()->SetKeyMenuBar(nullptr);
	BMenu::DetachedFromWindow();
}

void BMenuBar::GetPreferredSize(float* width, float* height)
{
	// A throwaway bar with one entry gives the height of the current style. A view's height is one
	// less than its pixels, so 22 becomes 21; the width stays as it is.
	QMenuBar probe;
	probe.addMenu(QStringLiteral("File"));
	if (width != nullptr)
		*width = Bounds().Width();
	if (height != nullptr)
		*height = probe.sizeHint().height() - 1;
}

QWidget* BMenuBar::CreateNativeWidget(QWidget* parent)
{
	auto* bar = new QMenuBar(parent);
	// Keeps the bar inside the window on desktops that would move it to a shared bar of the
	// system.
	bar->setNativeMenuBar(false);
	if (Window() != nullptr)
		new ShortcutGate(bar, Window());
	Build(this, bar);
	return bar;
}

void BMenuBar::ItemsChanged()
{
	BViewState::Of(this)->RunForView([this](BViewState* state) {
		// Before the widget exists there is nothing to rebuild; CreateNativeWidget will read the
		// items as they are then.
		if (auto* bar = static_cast<QMenuBar*>(state->native))
			Build(this, bar);
	});
}
