/*
 * Turns the Qt events of a view's widget into calls of the view's hooks. Mouse and key events
 * become a BMessage, which Dispatch makes the window's current one, under the window's lock, while
 * the hook runs. Widget positions gain the view's scroll origin to become view coordinates, and
 * painting shifts the painter the other way. The view can go away while the widget still gets
 * events, so the handlers check mView first. A timer and the time since the last paint space out
 * repaints.
 */
#include "platform/interface/ViewWidget.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "platform/app/AppDefs.h"
#include "platform/app/BMessage.h"
#include "platform/interface/BScrollBar.h"
#include "platform/interface/BView.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/QtConvert.h"
#include "platform/interface/ViewAccessible.h"
#include "platform/interface/ViewPainter.h"
#include "platform/interface/ViewState.h"
#include "platform/interface/WindowPrivate.h"

namespace {

// Holds the window's lock and makes message the current one while a hook runs.
class Dispatch {
public:
	Dispatch(BWindow* window, BMessage* message)
		: mWindow(window)
	{
		// The message is swapped under the lock, and the previous one is kept so that a hook
		// running inside another gives the outer one its message back.
		mWindow->Lock();
		mPrevious = view_dispatch::set_current(mWindow, message);
	}
	~Dispatch()
	{
		view_dispatch::set_current(mWindow, mPrevious);
		mWindow->Unlock();
	}

private:
	BWindow* mWindow;
	BMessage* mPrevious;
};

// Needs room for 8 bytes: up to 7 of text and the closing zero. Keys with a code of their own give
// one byte; a key without code or text, such as Shift, gives length 0.
int32 KeyBytes(QKeyEvent* event, char* bytes)
{
	int code = 0;
	switch (event->key()) {
		case Qt::Key_Left: code = B_LEFT_ARROW; break;
		case Qt::Key_Right: code = B_RIGHT_ARROW; break;
		case Qt::Key_Up: code = B_UP_ARROW; break;
		case Qt::Key_Down: code = B_DOWN_ARROW; break;
		case Qt::Key_Return:
		case Qt::Key_Enter: code = B_RETURN; break;
		case Qt::Key_Backspace: code = B_BACKSPACE; break;
		case Qt::Key_Tab: code = B_TAB; break;
		case Qt::Key_Escape: code = B_ESCAPE; break;
		case Qt::Key_Delete: code = B_DELETE; break;
		case Qt::Key_Home: code = B_HOME; break;
		case Qt::Key_End: code = B_END; break;
		case Qt::Key_PageUp: code = B_PAGE_UP; break;
		case Qt::Key_PageDown: code = B_PAGE_DOWN; break;
		case Qt::Key_Insert: code = B_INSERT; break;
		case Qt::Key_Space: code = B_SPACE; break;
		default:
			// F1 to F12 share one code; the "key" field of the message tells them apart.
			if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F12)
				code = B_FUNCTION_KEY;
	}
	if (code != 0) {
		bytes[0] = static_cast<char>(code);
		bytes[1] = '\0';
		return 1;
	}
	QByteArray text = event->text().toUtf8();
	int32 length = static_cast<int32>(std::min<qsizetype>(text.size(), 7));
	memcpy(bytes, text.constData(), length);
	bytes[length] = '\0';
	return length;
}

}

ViewWidget::ViewWidget(BView* view, QWidget* parent)
	: QWidget(parent), mView(view)
{
	view_accessible::install();
	setMouseTracking(true);
	setAttribute(Qt::WA_NoSystemBackground);
	mUpdateLater.setSingleShot(true);
	QObject::connect(&mUpdateLater, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void ViewWidget::UpdateAtMostEvery(int interval)
{
	// The pending timer already promises a paint, which will show this change too.
	if (mUpdateLater.isActive())
		return;
	// A widget not painted yet is updated at once. With an interval of 100, a paint 30 ms ago
	// starts the timer for 70 ms, one 250 ms ago updates now.
	const qint64 since = mSincePaint.isValid() ? mSincePaint.elapsed() : interval;
	if (since >= interval)
		update();
	else
		mUpdateLater.start(int(interval - since));
}

BView* ViewWidget::ViewOf(QWidget* widget)
{
	for (; widget != nullptr; widget = widget->parentWidget())
		if (auto* view = dynamic_cast<ViewWidget*>(widget))
			return view->View();
	return nullptr;
}

void ViewWidget::paintEvent(QPaintEvent* event)
{
	// Restarted by paints from whatever cause, so UpdateAtMostEvery counts those too.
	mSincePaint.start();
	if (mView == nullptr || mView->Window() == nullptr)
		return;
	BView* view = mView;
	BWindow* window = view->Window();
	window->Lock();
	BViewState* state = BViewState::Of(view);
	QPainter painter(this);
	// With an origin of (0, 50), the view's row 50 lands on the widget's row 0; the update
	// rectangle is moved the opposite way to match.
	painter.translate(-state->origin.x, -state->origin.y);
	BRect update = qt_convert::rect(event->rect()).OffsetByCopy(state->origin.x, state->origin.y);
	view_dispatch::paint(view, &painter, update, false);
	window->Unlock();
}

void ViewWidget::Mouse(uint32 what, QMouseEvent* event, int32 clicks)
{
	if (mView == nullptr || mView->Window() == nullptr)
		return;
	BView* view = mView;
	BViewState* state = BViewState::Of(view);
	const BPoint where = qt_convert::point(event->position()) + state->origin;
	BMessage message(what);
	message.AddPoint("where", where);
	message.AddPoint("be:view_where", where);
	// Qt's milliseconds become microseconds: 1500 is sent as 1500000.
	message.AddInt64("when", static_cast<int64>(event->timestamp()) * 1000);
	message.AddInt32("buttons", static_cast<int32>(qt_convert::buttons(event->buttons())));
	message.AddInt32("modifiers", static_cast<int32>(qt_convert::modifiers(event->modifiers())));
	if (what == B_MOUSE_DOWN)
		message.AddInt32("clicks", clicks);
	// Declared after the message, so it is destroyed first and the window does not keep a pointer
	// to a message that is gone.
	Dispatch dispatch(view->Window(), &message);
	if (what == B_MOUSE_DOWN) {
		// Focus comes before the hook, so MouseDown already finds the view focused.
		if ((state->flags & B_NAVIGABLE) != 0)
			setFocus(Qt::MouseFocusReason);
		view->MouseDown(where);
	} else if (what == B_MOUSE_UP) {
		view->MouseUp(where);
		// On a release, buttons() holds those still down, so the mask lasts until the last one is
		// up. MouseUp may have removed the view, hence the new check of mView.
		if (event->buttons() == Qt::NoButton && mView != nullptr)
			BViewState::Of(view)->eventMask = 0;
	} else {
		// While a button is held, Qt keeps sending moves to the pressed widget even with the
		// pointer outside it.
		const bool inside = rect().contains(event->position().toPoint());
		view->MouseMoved(where, inside ? B_INSIDE_VIEW : B_OUTSIDE_VIEW, nullptr);
	}
}

void ViewWidget::mousePressEvent(QMouseEvent* event)
{
	Mouse(B_MOUSE_DOWN, event, 1);
}

void ViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
	// Qt sends this in place of the second press, so the view gets MouseDown for both presses,
	// with clicks 1 and then 2.
	Mouse(B_MOUSE_DOWN, event, 2);
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
	Mouse(B_MOUSE_UP, event, 0);
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event)
{
	Mouse(B_MOUSE_MOVED, event, 0);
}

void ViewWidget::Moved(QPointF position, uint32 transit, Qt::MouseButtons held)
{
	if (mView == nullptr || mView->Window() == nullptr)
		return;
	BView* view = mView;
	const BPoint where = qt_convert::point(position) + BViewState::Of(view)->origin;
	BMessage message(B_MOUSE_MOVED);
	message.AddPoint("where", where);
	message.AddInt32("buttons", static_cast<int32>(qt_convert::buttons(held)));
	Dispatch dispatch(view->Window(), &message);
	view->MouseMoved(where, transit, nullptr);
}

void ViewWidget::enterEvent(QEnterEvent* event)
{
	mInside = true;
	Moved(event->position(), B_ENTERED_VIEW, QGuiApplication::mouseButtons());
}

void ViewWidget::leaveEvent(QEvent*)
{
	mInside = false;
	// A leave event carries no position, so the pointer's present one is mapped into the widget.
	Moved(mapFromGlobal(QCursor::pos()), B_EXITED_VIEW, QGuiApplication::mouseButtons());
}

void ViewWidget::wheelEvent(QWheelEvent* event)
{
	if (mView == nullptr || mView->Window() == nullptr) {
		event->ignore();
		return;
	}
	BWindow* window = mView->Window();
	window->Lock();
	// The wheel scrolls down; sideways when it is turned sideways, held
	// with Shift, or when there is no way down.
	const bool sideways = (event->modifiers() & Qt::ShiftModifier) != 0;
	BScrollBar* bar = sideways ? nullptr : mView->ScrollBar(B_VERTICAL);
	int delta = event->angleDelta().y();
	// The vertical turn also drives the horizontal bar; the sideways turn counts only when there
	// is no vertical one.
	if (bar == nullptr || delta == 0) {
		bar = mView->ScrollBar(B_HORIZONTAL);
		delta = delta != 0 ? delta : event->angleDelta().x();
	}
	if (bar != nullptr && delta != 0) {
		float smallStep, largeStep;
		bar->GetSteps(&smallStep, &largeStep);
		// A notch is 120 units and moves three small steps: with a step of 10, turning up lowers
		// the value by 30. Finer wheels send less and move in proportion.
		bar->SetValue(bar->Value() - delta / 120.0f * 3 * smallStep);
		event->accept();
	} else
		event->ignore();
	window->Unlock();
}

void ViewWidget::Key(uint32 what, QKeyEvent* event)
{
	if (mView == nullptr || mView->Window() == nullptr) {
		event->ignore();
		return;
	}
	BView* view = mView;
	char bytes[8];
	int32 length = KeyBytes(event, bytes);
	// Ignoring the event lets Qt offer it to the parent widget.
	if (length == 0) {
		event->ignore();
		return;
	}
	BMessage message(what);
	message.AddString("bytes", bytes);
	message.AddInt32("key", static_cast<int32>(event->nativeScanCode()));
	// The unsigned cast keeps bytes above 127 positive: the first byte of a two-byte letter, 0xC3,
	// is sent as 195.
	message.AddInt32("raw_char", static_cast<uint8>(bytes[0]));
	message.AddInt32("modifiers", static_cast<int32>(qt_convert::modifiers(event->modifiers())));
	Dispatch dispatch(view->Window(), &message);
	if (what == B_KEY_DOWN)
		view->KeyDown(bytes, length);
	else
		view->KeyUp(bytes, length);
}

void ViewWidget::keyPressEvent(QKeyEvent* event)
{
	Key(B_KEY_DOWN, event);
}

void ViewWidget::keyReleaseEvent(QKeyEvent* event)
{
	Key(B_KEY_UP, event);
}

void ViewWidget::focusInEvent(QFocusEvent* event)
{
	QWidget::focusInEvent(event);
	ShowFocusMark();
	// After the widget's own focus notice: the screen reader then reads the
	// current row or tab.
	QMetaObject::invokeMethod(this, [this] {
		// Qt drops the queued call if the widget is deleted first, but the view may have gone
		// while the widget is still there.
		if (mView != nullptr)
			view_accessible::current_changed(mView);
	}, Qt::QueuedConnection);
}

void ViewWidget::focusOutEvent(QFocusEvent* event)
{
	QWidget::focusOutEvent(event);
	ShowFocusMark();
}

void ViewWidget::ShowFocusMark()
{
	// The mark is on the view itself, or on the frame around it, its
	// scroll view's.
	update();
	if (QWidget* frame = parentWidget())
		frame->update();
}
