/*
 * Joins a looper to a top-level Qt widget and to a root view that holds the window's children.
 * Calls on the window change the stored state first and then hand the widget's part to
 * RunForWindow, which runs it in the GUI thread. Changes made on the screen come back through
 * WindowWidget's events to TakeWidgetGeometry, which updates the frame, the root view and the
 * hooks. The placing flag keeps the first direction from being mistaken for the second. Widget
 * events and pulses take the window's lock before they touch it.
 */
#include "platform/interface/BWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "platform/app/BMessage.h"
#include "platform/app/GuiQueue.h"
#include "platform/app/LooperPrivate.h"
#include "platform/interface/BView.h"
#include "platform/interface/LaunchToken.h"
#include "platform/interface/QtConvert.h"
#include "platform/interface/ViewState.h"
#include "platform/interface/ViewWidget.h"
#include "platform/interface/WindowList.h"
#include "platform/interface/WindowPrivate.h"

namespace {

// In order of creation: the constructor adds a window, the destructor takes it out.
std::vector<BWindow*> GWindows;

}

namespace window_list {

void add(BWindow* window)
{
	GWindows.push_back(window);
}

void remove(BWindow* window)
{
	GWindows.erase(std::remove(GWindows.begin(), GWindows.end(), window), GWindows.end());
}

int32 count()
{
	return static_cast<int32>(GWindows.size());
}

BWindow* at(int32 index)
{
	return index >= 0 && index < count() ? GWindows[index] : nullptr;
}

void activate_all(const char* token)
{
	// A copy of the token that can be emptied, so it goes to the first window in the list and not
	// to the later ones.
	QByteArray unused(token);
	for (BWindow* window : GWindows) {
		window->Lock();
		if (window->IsHidden())
			window->Show();
		// A token is good for one activation.
		launch_token::activate(BWindowState::Of(window)->widget, unused);
		unused.clear();
		window->Unlock();
	}
}

void delete_all()
{
	// The destructor takes the window off the list, which ends the loop. The newest goes first,
	// and there is no Unlock because the window is gone by then.
	while (!GWindows.empty()) {
		BWindow* window = GWindows.back();
		window->Lock();
		delete window;
	}
}

}

WindowWidget::WindowWidget(BWindow* window)
	: QWidget(nullptr), mWindow(window)
{
	// Closing the last window must not end the Qt application.
	setAttribute(Qt::WA_QuitOnClose, false);
}

void WindowWidget::closeEvent(QCloseEvent* event)
{
	// Ignoring the event keeps Qt from hiding the widget by itself: QuitRequested decides, and
	// Quit does the hiding.
	event->ignore();
	if (mWindow == nullptr)
		return;
	BWindow* window = mWindow;
	window->Lock();
	if (window->QuitRequested())
		window->Quit();
	window->Unlock();
}

namespace {

// The widgets Tab stops at, in reading order: the children of each widget
// from top to bottom and left to right, each followed by what it holds.
void TabStops(QWidget* parent, std::vector<QWidget*>* stops)
{
	QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
	// Rows are compared by exact position, so a widget one pixel lower comes later however far
	// left it is: (200, 10) precedes (0, 11). Equal positions keep their child order.
	std::stable_sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) {
		return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
	});
	for (QWidget* child : children) {
		// Skipping a hidden or disabled widget skips what it holds as well.
		if (child->isWindow() || !child->isVisible() || !child->isEnabled())
			continue;
		// Focus given to a widget with a proxy would land on the proxy, so such a widget is no
		// stop itself.
		if ((child->focusPolicy() & Qt::TabFocus) != 0 && child->focusProxy() == nullptr)
			stops->push_back(child);
		TabStops(child, stops);
	}
}

}

// Qt calls this for Tab and Shift+Tab. The stops are collected anew each time, so views moved,
// added or disabled since the last key press are taken into account.
bool WindowWidget::focusNextPrevChild(bool next)
{
	std::vector<QWidget*> stops;
	TabStops(this, &stops);
	if (stops.empty())
		return false;
	const auto at = std::find(stops.begin(), stops.end(), focusWidget());
	size_t index;
	if (at == stops.end())
		index = next ? 0 : stops.size() - 1;
	else {
		const size_t current = size_t(at - stops.begin());
		// Wraps at both ends. With three stops, next from 2 gives 3 % 3 = 0, and back from 0 gives
		// 2 % 3 = 2. Adding the size before taking 1 away keeps the unsigned index from going
		// below zero.
		index = next ? (current + 1) % stops.size() : (current + stops.size() - 1) % stops.size();
	}
	stops[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
	return true;
}

void WindowWidget::TakeGeometry()
{
	if (mWindow == nullptr)
		return;
	BWindow* window = mWindow;
	window->Lock();
	BWindowState::Of(window)->TakeWidgetGeometry();
	window->Unlock();
}

void WindowWidget::resizeEvent(QResizeEvent* event)
{
	// Without a window manager nothing keeps the window to its limits: it
	// goes back to them, and its views never take the smaller size.
	const QSize limited = event->size().expandedTo(minimumSize()).boundedTo(maximumSize());
	// With a minimum of 200 by 100, a size of 150 by 300 becomes 200 by 300. The correction is
	// queued to run after this event, and its own resize event then passes the test and is taken.
	if (limited != event->size()) {
		QMetaObject::invokeMethod(this, [this, limited] { resize(limited); }, Qt::QueuedConnection);
		return;
	}
	TakeGeometry();
}

void WindowWidget::moveEvent(QMoveEvent*)
{
	TakeGeometry();
}

void WindowWidget::changeEvent(QEvent* event)
{
	QWidget::changeEvent(event);
	if (mWindow == nullptr || event->type() != QEvent::ActivationChange)
		return;
	BWindow* window = mWindow;
	window->Lock();
	// Read once, so the window and its views are told the same.
	const bool active = isActiveWindow();
	window->WindowActivated(active);
	BViewState::Of(window->ChildRoot())->ForEach([active](BView* view) {
		view->WindowActivated(active);
	});
	window->Unlock();
}

int32 BWindowState::Token(const BWindow* window)
{
	return BLooperState::TokenOf(window);
}

// In the GUI thread the work runs at once, under whatever lock the caller holds. From another
// thread it is posted with the window's token instead of its pointer, because the window may be
// gone by the time it runs; it is then dropped. Work should read the window's state when it runs,
// as PlaceWidget does, so that several queued moves end at the latest frame.
void BWindowState::RunForWindow(BWindow* window, std::function<void(BWindow*)> work)
{
	if (gui_queue::in_gui_thread()) {
		work(window);
		return;
	}
	const int32 token = Token(window);
	gui_queue::post([token, work] {
		auto* target = dynamic_cast<BWindow*>(looper_registry::find(token));
		if (target == nullptr)
			return;
		target->Lock();
		work(target);
		target->Unlock();
	});
}

BMessage* BWindowState::SetCurrent(BWindow* window, BMessage* message)
{
	return window->SetCurrentMessage(message);
}

void BWindowState::ApplyPulseRate()
{
	if (pulseRate <= 0) {
		pulseTimer->stop();
		return;
	}
	// The rate is in microseconds, the timer counts milliseconds: 500000 gives 500. Rates below
	// 1000 become 1, as a Qt timer of 0 would fire without pause. A timer already at this interval
	// is not restarted, which would put off the next pulse.
	const int interval = static_cast<int>(std::max<bigtime_t>(1, pulseRate / 1000));
	if (!pulseTimer->isActive() || pulseTimer->interval() != interval)
		pulseTimer->start(interval);
}

void BWindowState::Pulse()
{
	window->Lock();
	BViewState::Of(root)->ForEach([](BView* view) {
		if ((view->Flags() & B_PULSE_NEEDED) != 0)
			view->Pulse();
	});
	window->Unlock();
}

void BWindowState::TakeWidgetGeometry()
{
	// The change comes from this class and the frame already holds it.
	if (placing)
		return;
	const QRect geometry = widget->geometry();
	// Where the position is unknown, the frame keeps the one it was given (the
	// saved one), so only the size is taken and stored.
	const QPoint where = PositionsKnown() ? geometry.topLeft()
		: QPoint(static_cast<int>(frame.left), static_cast<int>(frame.top));
	// Edges are inclusive: 100 pixels from x 10 end at 109, a width of 99.
	const BRect next(where.x(), where.y(), where.x() + geometry.width() - 1,
		where.y() + geometry.height() - 1);
	if (next == frame)
		return;
	const BRect old = frame;
	// Frame and root view are brought up to date before the hooks, so an override sees the new
	// geometry.
	frame = next;
	if (next.Width() != old.Width() || next.Height() != old.Height()) {
		root->ResizeTo(next.Width(), next.Height());
		window->FrameResized(next.Width(), next.Height());
	}
	if (next.LeftTop() != old.LeftTop())
		window->FrameMoved(next.LeftTop());
}

bool BWindowState::PositionsKnown()
{
	// Wayland does not tell a client where its windows are. The prefix also covers names such as
	// wayland-egl.
	return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void BWindowState::KeepTitleBarOnScreen()
{
	// Enough of the bar to take hold of it with the mouse.
	const int GRIP = 64;
	const QList<QScreen*> screens = QGuiApplication::screens();
	if (!PositionsKnown() || screens.isEmpty())
		return;
	const int bar = widget->style()->pixelMetric(QStyle::PM_TitleBarHeight);
	// The frame leaves out the decoration, so the title bar lies just above it.
	const QRect titleBar(static_cast<int>(frame.left), static_cast<int>(frame.top) - bar,
		static_cast<int>(frame.Width()) + 1, bar);
	const QPoint middle = titleBar.center();
	const QScreen* nearest = nullptr;
	qint64 nearestDistance = 0;
	for (const QScreen* screen : screens) {
		const QRect area = screen->availableGeometry();
		const QRect seen = area.intersected(titleBar);
		if (seen.height() == bar && seen.width() >= std::min(GRIP, titleBar.width()))
			return;
		// The distance from the bar's middle to the screen, 0 while it lies within the screen's
		// span: for a screen from 0 to 1919, a middle at 2000 is 81 away.
		const qint64 dx = std::max({area.left() - middle.x(), 0, middle.x() - area.right()});
		const qint64 dy = std::max({area.top() - middle.y(), 0, middle.y() - area.bottom()});
		if (nearest == nullptr || dx * dx + dy * dy < nearestDistance) {
			nearest = screen;
			nearestDistance = dx * dx + dy * dy;
		}
	}
	const QRect area = nearest->availableGeometry();
	// The right edge is pulled in first, then the left edge wins. On a screen from 0 to 1919,
	// width 799 at 2500 moves to 1120; width 2499 would give -580 and goes to 0.
	const float left = std::max(float(area.left()),
		std::min(frame.left, float(area.right()) - frame.Width()));
	const float top = std::max(float(area.top() + bar),
		std::min(frame.top, float(area.bottom()) - frame.Height()));
	frame.OffsetTo(left, top);
}

void BWindowState::PlaceWidget()
{
	// setGeometry can send move and resize events before it returns; the flag makes
	// TakeWidgetGeometry ignore them.
	placing = true;
	widget->setGeometry(qt_convert::pixels(frame));
	placing = false;
}

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32)
	: BLooper(title), mWinState(new BWindowState)
{
	BWindowState* state = mWinState;
	state->window = this;
	state->title.SetTo(title);
	state->frame = frame;
	state->type = type;
	state->flags = flags;
	state->widget = new WindowWidget(this);
	state->widget->setWindowTitle(qt_convert::text(title));
	state->pulseTimer = new QTimer(state->widget);
	QObject::connect(state->pulseTimer, &QTimer::timeout, [state] { state->Pulse(); });
	Qt::WindowFlags windowFlags = Qt::Window;
	if (type == B_MODAL_WINDOW)
		state->widget->setWindowModality(Qt::ApplicationModal);
	if (type == B_FLOATING_WINDOW)
		windowFlags = Qt::Tool;
	// CustomizeWindowHint drops the default buttons, and just the title is asked for again.
	if ((flags & B_NOT_CLOSABLE) != 0)
		windowFlags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
	state->widget->setWindowFlags(windowFlags);
	state->root = new BView(Bounds(), "", B_FOLLOW_ALL_SIDES, 0);
	BViewState::Of(state->root)->viewColor = ui_color(B_PANEL_BACKGROUND_COLOR);
	BViewState::Of(state->root)->Attach(this);
	state->PlaceWidget();
	if ((flags & B_NOT_RESIZABLE) != 0)
		SetSizeLimits(frame.Width(), frame.Width(), frame.Height(), frame.Height());
	// Comes last, so that the list holds finished windows.
	window_list::add(this);
}

BWindow::~BWindow()
{
	window_list::remove(this);
	BWindowState* state = mWinState;
	// From here on the widget's events find no window and do nothing. The root view goes before
	// the widget that shows it, the pulse timer goes with the widget as its child, and the state
	// they use goes last.
	state->widget->Forget();
	state->pulseTimer->stop();
	BViewState::Of(state->root)->Detach();
	delete state->root;
	delete state->widget;
	delete state;
}

void BWindow::Quit()
{
	BWindowState::RunForWindow(this, [](BWindow* window) {
		BWindowState::Of(window)->widget->hide();
		BWindowState::Of(window)->pulseTimer->stop();
	});
	BLooper::Quit();
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	BLooper::DispatchMessage(message, handler);
}

void BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BWindow::MenusBeginning() {}
void BWindow::MenusEnded() {}
void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::WindowActivated(bool) {}

void BWindow::Show()
{
	BWindowState::RunForWindow(this, [](BWindow* window) {
		BWindowState* state = BWindowState::Of(window);
		// Done at each Show, since a frame set earlier may lie on a screen that is no longer
		// there.
		state->KeepTitleBarOnScreen();
		state->PlaceWidget();
		state->widget->show();
		state->widget->raise();
	});
}

void BWindow::Hide()
{
	BWindowState::RunForWindow(this, [](BWindow* window) { BWindowState::Of(window)->widget->hide(); });
}

bool BWindow::IsHidden() const
{
	// The widget can't be asked from another thread, so the answer there is false.
	return gui_queue::in_gui_thread() ? mWinState->widget->isHidden() : false;
}

bool BWindow::IsActive() const
{
	return gui_queue::in_gui_thread() && mWinState->widget->isActiveWindow();
}

void BWindow::Activate(bool active)
{
	if (!active)
		return;
	BWindowState::RunForWindow(this, [](BWindow* window) {
		QWidget* widget = BWindowState::Of(window)->widget;
		widget->raise();
		widget->activateWindow();
	});
}

void BWindow::SetTitle(const char* title)
{
	mWinState->title.SetTo(title);
	// The work may run after the caller's string is gone, so it carries its own copy.
	BString copy(title);
	BWindowState::RunForWindow(this, [copy](BWindow* window) {
		BWindowState::Of(window)->widget->setWindowTitle(qt_convert::text(copy.String()));
	});
}

const char* BWindow::Title() const
{
	return mWinState->title.String();
}

BRect BWindow::Frame() const
{
	return mWinState->frame;
}

BRect BWindow::Bounds() const
{
	return mWinState->frame.OffsetToCopy(0, 0);
}

void BWindow::MoveTo(BPoint where)
{
	const BPoint old = mWinState->frame.LeftTop();
	mWinState->frame.OffsetTo(where);
	BWindowState::RunForWindow(this, [](BWindow* window) { BWindowState::Of(window)->PlaceWidget(); });
	// The hook is called here because the widget's own move event is ignored during placing.
	if (old != where)
		FrameMoved(where);
}

void BWindow::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}

void BWindow::MoveBy(float dx, float dy)
{
	MoveTo(mWinState->frame.LeftTop() + BPoint(dx, dy));
}

void BWindow::ResizeTo(float width, float height)
{
	BWindowState* state = mWinState;
	// The inner max keeps the upper bound from falling below the lower one, which std::clamp
	// requires.
	width = std::clamp(width, state->minWidth, std::max(state->minWidth, state->maxWidth));
	height = std::clamp(height, state->minHeight, std::max(state->minHeight, state->maxHeight));
	if (width == state->frame.Width() && height == state->frame.Height())
		return;
	state->frame.right = state->frame.left + width;
	state->frame.bottom = state->frame.top + height;
	state->root->ResizeTo(width, height);
	BWindowState::RunForWindow(this, [](BWindow* window) { BWindowState::Of(window)->PlaceWidget(); });
	FrameResized(width, height);
}

void BWindow::ResizeBy(float dw, float dh)
{
	ResizeTo(mWinState->frame.Width() + dw, mWinState->frame.Height() + dh);
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	BWindowState* state = mWinState;
	state->minWidth = std::max(0.0f, minWidth);
	state->maxWidth = std::min(32766.0f, std::max(state->minWidth, maxWidth));
	state->minHeight = std::max(0.0f, minHeight);
	state->maxHeight = std::min(32766.0f, std::max(state->minHeight, maxHeight));
	BWindowState::RunForWindow(this, [](BWindow* window) {
		BWindowState* s = BWindowState::Of(window);
		s->placing = true;
		// Limits are distances, Qt wants pixel counts: a minimum width of 199 means 200 pixels.
		// Setting them can resize the widget at once, hence the placing flag; the ResizeTo below
		// brings the frame within the limits.
		s->widget->setMinimumSize(static_cast<int>(s->minWidth) + 1, static_cast<int>(s->minHeight) + 1);
		s->widget->setMaximumSize(static_cast<int>(s->maxWidth) + 1, static_cast<int>(s->maxHeight) + 1);
		s->placing = false;
	});
	ResizeTo(state->frame.Width(), state->frame.Height());
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const
{
	if (minWidth != nullptr)
		*minWidth = mWinState->minWidth;
	if (maxWidth != nullptr)
		*maxWidth = mWinState->maxWidth;
	if (minHeight != nullptr)
		*minHeight = mWinState->minHeight;
	if (maxHeight != nullptr)
		*maxHeight = mWinState->maxHeight;
}

window_type BWindow::Type() const
{
	return mWinState->type;
}

uint32 BWindow::Flags() const
{
	return mWinState->flags;
}

void BWindow::AddChild(BView* child, BView* before)
{
	// The window's children hang below the root view, so their Parent is the root and not null.
	mWinState->root->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return mWinState->root->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return mWinState->root->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return mWinState->root->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
	return mWinState->root->FindView(name);
}

BView* BWindow::CurrentFocus() const
{
	if (!gui_queue::in_gui_thread())
		return nullptr;
	QWidget* focused = QApplication::focusWidget();
	if (focused == nullptr || focused->window() != mWinState->widget)
		return nullptr;
	BView* view = ViewWidget::ViewOf(focused);
	// Focus on the root view itself counts as none.
	return view != mWinState->root ? view : nullptr;
}

BView* BWindow::ChildRoot() const
{
	return mWinState->root;
}

BMenuBar* BWindow::KeyMenuBar() const
{
	return mWinState->keyMenuBar;
}

void BWindow::SetKeyMenuBar(BMenuBar* bar)
{
	mWinState->keyMenuBar = bar;
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
	// Takes over the message. The work is a std::function, which must be copyable, so the
	// ownership is shared.
	const std::shared_ptr<BMessage> owned(message);
	Qt::KeyboardModifiers held;
	if ((modifiers & B_SHIFT_KEY) != 0)
		held |= Qt::ShiftModifier;
	if ((modifiers & B_OPTION_KEY) != 0)
		held |= Qt::AltModifier;
	const bool function = key >= B_F1_KEY && key <= B_F12_KEY;
	// Qt's letter codes are the capitals, so 'n' becomes N. Keys other than F1 to F12 get Control
	// added: 'n' with B_SHIFT_KEY means Ctrl+Shift+N, while B_F1_KEY + 4 is plain F5.
	const int code = function ? Qt::Key_F1 + int(key - B_F1_KEY) : toupper(int(key));
	if (!function)
		held |= Qt::ControlModifier;
	const QKeySequence sequence(QKeyCombination(held, Qt::Key(code)));
	BWindowState::RunForWindow(this, [sequence, owned](BWindow* window) {
		QWidget* widget = BWindowState::Of(window)->widget;
		auto* action = new QAction(widget);
		action->setShortcut(sequence);
		action->setShortcutContext(Qt::WindowShortcut);
		widget->addAction(action);
		// The action belongs to the widget, which the window deletes, so the captured window
		// pointer does not outlive its use.
		QObject::connect(action, &QAction::triggered, [window, owned] {
			window->PostMessage(owned.get());
		});
	});
}

void BWindow::SetPulseRate(bigtime_t rate)
{
	mWinState->pulseRate = std::max<bigtime_t>(0, rate);
	BWindowState::RunForWindow(this, [](BWindow* window) { BWindowState::Of(window)->ApplyPulseRate(); });
}

bigtime_t BWindow::PulseRate() const
{
	return mWinState->pulseRate;
}

void BWindow::ConvertToScreen(BPoint* point) const
{
	*point = ConvertToScreen(*point);
}

BPoint BWindow::ConvertToScreen(BPoint point) const
{
	return point + mWinState->frame.LeftTop();
}

void BWindow::ConvertToScreen(BRect* rect) const
{
	*rect = ConvertToScreen(*rect);
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
	return rect.OffsetByCopy(mWinState->frame.left, mWinState->frame.top);
}

void BWindow::ConvertFromScreen(BPoint* point) const
{
	*point = ConvertFromScreen(*point);
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
	return point - mWinState->frame.LeftTop();
}

void BWindow::ConvertFromScreen(BRect* rect) const
{
	*rect = ConvertFromScreen(*rect);
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
	return rect.OffsetByCopy(-mWinState->frame.left, -mWinState->frame.top);
}

void BWindow::UpdateIfNeeded()
{
	// Delivers the waiting repaint requests now, for every widget and not just this window's. On
	// another thread nothing happens.
	if (gui_queue::in_gui_thread())
		QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void BWindow::Flush() const
{
}

void BWindow::Sync() const
{
}

QWidget* BWindow::NativeWidget() const
{
	return mWinState->widget;
}
