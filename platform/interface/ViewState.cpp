/*
 * Joins a tree of views to a window and keeps a matching tree of widgets in step with it. Frames
 * and scroll origins are stored here first; SyncWidget and Repaint then carry them to the widgets,
 * at once in the GUI thread or through RunForView from a worker, where atomic flags fold repeated
 * requests into one. A resize runs down the tree as SetFrame and ParentResized call each other.
 * Drawing outside a paint uses the bitmap's painter, placed by ToRoot.
 */
#include "platform/interface/ViewState.h"

#include <algorithm>

#include "platform/app/GuiQueue.h"
#include "platform/interface/BBitmap.h"
#include "platform/interface/BScrollBar.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/BitmapPrivate.h"
#include "platform/interface/QtConvert.h"
#include "platform/interface/ViewWidget.h"
#include "platform/interface/WindowPrivate.h"

namespace {

// Milliseconds between two paints of a view that a worker thread changes.
constexpr int WORKER_REPAINT_INTERVAL = 100;

}

// Copies the plain font, so be_plain_font must be set before the first view is made.
BViewState::BViewState(BView* owner)
	: view(owner),
	draw{{0, 0, 0, 255}, {255, 255, 255, 255}, *be_plain_font, B_OP_COPY, B_PIXEL_ALPHA,
		B_ALPHA_OVERLAY, 1.0f, BPoint()}
{
}

void BViewState::SetBitmap(BView* view, BBitmap* bitmap)
{
	Of(view)->ForEach([bitmap](BView* each) { Of(each)->bitmap = bitmap; });
}

// The visitor may change the children of the view it is given, as their loop starts afterwards,
// but not a list already being walked, such as that of its siblings.
void BViewState::ForEach(const std::function<void(BView*)>& visit)
{
	visit(view);
	for (BView* child : children)
		Of(child)->ForEach(visit);
}

// Windows, handlers and widgets are in place before the first hook runs, so hooks can use them.
// For a view A with children B and C, AttachedToWindow goes A, B, C and AllAttached C, B, A. A
// parent must have its widget already.
void BViewState::Attach(BWindow* target)
{
	ForEach([target](BView* each) {
		Of(each)->window = target;
		target->AddHandler(each);
	});
	QWidget* parentWidget = parent != nullptr ? static_cast<QWidget*>(Of(parent)->widget)
		: BWindowState::Of(target)->widget;
	CreateWidget(parentWidget);
	ForEach([](BView* each) { each->AttachedToWindow(); });
	std::vector<BView*> order;
	ForEach([&order](BView* each) { order.push_back(each); });
	for (auto at = order.rbegin(); at != order.rend(); ++at)
		(*at)->AllAttached();
}

void BViewState::Detach()
{
	if (window == nullptr)
		return;
	ForEach([](BView* each) { each->DetachedFromWindow(); });
	std::vector<BView*> order;
	ForEach([&order](BView* each) { order.push_back(each); });
	for (auto at = order.rbegin(); at != order.rend(); ++at)
		(*at)->AllDetached();
	DestroyWidget();
	// Kept aside because the loop clears our own window first and still needs it for the children.
	BWindow* from = window;
	ForEach([from](BView* each) {
		from->RemoveHandler(each);
		Of(each)->window = nullptr;
	});
}

void BViewState::CreateWidget(QWidget* parentWidget)
{
	// A repaint queued for a widget that went is none for this one.
	repaintQueued.store(false);
	widget = new ViewWidget(view, parentWidget);
	widget->setFocusPolicy((flags & B_NAVIGABLE) != 0 ? Qt::StrongFocus : Qt::NoFocus);
	native = view->CreateNativeWidget(widget);
	if (native != nullptr) {
		// The native widget is the one stop for the keyboard.
		widget->setFocusPolicy(Qt::NoFocus);
		widget->setFocusProxy(native);
	}
	PlaceWidget();
	UpdateOpacity();
	for (BView* child : children)
		Of(child)->CreateWidget(widget);
	widget->setVisible(!hidden);
}

void BViewState::DestroyWidget()
{
	ForEach([](BView* each) {
		BViewState* state = Of(each);
		if (state->widget != nullptr)
			state->widget->Forget();
		// Blocked rather than disconnected: its "destroyed" must still reach
		// Qt's accessibility cache, or a later widget at its address would
		// inherit its screen-reader object.
		if (state->native != nullptr)
			state->native->blockSignals(true);
	});
	// Only the top widget is deleted, as Qt deletes its child widgets with it. The deletion waits
	// for the event loop, since a hook called from this widget's own event may have brought us
	// here.
	if (widget != nullptr) {
		widget->hide();
		widget->setParent(nullptr);
		widget->deleteLater();
	}
	ForEach([](BView* each) {
		Of(each)->widget = nullptr;
		Of(each)->native = nullptr;
	});
}

void BViewState::UpdateOpacity()
{
	if (widget != nullptr)
		widget->setAttribute(Qt::WA_OpaquePaintEvent, viewColor != B_TRANSPARENT_VIEW_COLOR);
}

void BViewState::PlaceWidget()
{
	if (widget == nullptr)
		return;
	// A frame is in its parent's coordinates, which scroll: a top of 100 under a parent origin of
	// 30 puts the widget at 70.
	BPoint parentOrigin = parent != nullptr ? Of(parent)->origin : BPoint();
	BRect place = frame.OffsetByCopy(-parentOrigin.x, -parentOrigin.y);
	widget->setGeometry(qt_convert::pixels(place));
	if (native != nullptr) {
		BRect inner = view->NativeChildFrame().OffsetByCopy(-origin.x, -origin.y);
		native->setGeometry(qt_convert::pixels(inner));
	}
	widget->setVisible(!hidden);
}

void BViewState::RunForView(std::function<void(BViewState*)> work)
{
	if (gui_queue::in_gui_thread()) {
		work(this);
		return;
	}
	if (window == nullptr)
		return;
	BView* target = view;
	BWindowState::RunForWindow(window, [target, work](BWindow* in) {
		// The view may have left or been deleted since the work was queued, so its pointer is
		// compared with the window's handlers before it is used.
		for (int32 i = 0; i < in->CountHandlers(); i++)
			if (in->HandlerAt(i) == target) {
				work(Of(target));
				return;
			}
	});
}

void BViewState::SyncWidget()
{
	if (gui_queue::in_gui_thread()) {
		PlaceWidget();
		// Our origin shifts the direct children; deeper widgets move along with their parents.
		for (BView* child : children)
			Of(child)->PlaceWidget();
		return;
	}
	if (window == nullptr || syncQueued.exchange(true))
		return;
	RunForView([](BViewState* state) {
		// Cleared before the work, so that a change arriving meanwhile queues a new request
		// instead of being lost.
		state->syncQueued.store(false);
		state->SyncWidget();
		if (state->widget != nullptr)
			state->widget->update();
	});
}

void BViewState::Repaint(const BRect* rect)
{
	if (gui_queue::in_gui_thread()) {
		// Changes made by Draw itself show in the paint under way.
		if (widget == nullptr || painter != nullptr)
			return;
		if (rect == nullptr)
			widget->update();
		else
			widget->update(qt_convert::pixels(rect->OffsetByCopy(-origin.x, -origin.y)));
		return;
	}
	// A worker's changes (a scan filing findings by the thousand) reach the
	// screen ten times a second, not once a change: each paint holds the
	// window's lock that the worker needs for its next change.
	if (window == nullptr || repaintQueued.exchange(true))
		return;
	RunForView([](BViewState* state) {
		state->repaintQueued.store(false);
		if (state->widget != nullptr)
			state->widget->UpdateAtMostEvery(WORKER_REPAINT_INTERVAL);
	});
}

void BViewState::RepaintAtMostEvery(int interval)
{
	if (!gui_queue::in_gui_thread()) {
		// A worker gets the fixed interval of Repaint, not the one passed in.
		Repaint(nullptr);
		return;
	}
	if (widget != nullptr && painter == nullptr)
		widget->UpdateAtMostEvery(interval);
}

QPainter* BViewState::ActivePainter(bool* intoBitmap)
{
	*intoBitmap = paintIntoBitmap;
	if (painter != nullptr)
		return painter;
	if (bitmap == nullptr)
		return nullptr;
	QPainter* drawing = BBitmapPainter::Of(bitmap);
	if (drawing == nullptr)
		return nullptr;
	*intoBitmap = true;
	BPoint at = ToRoot(BPoint());
	// The bitmap's painter is shared by the views drawing into it, so the transform and clip of
	// the last user are dropped before moving to our zero point.
	drawing->resetTransform();
	drawing->setClipping(false);
	drawing->translate(at.x, at.y);
	return drawing;
}

BPoint BViewState::ToRoot(BPoint point) const
{
	const BViewState* state = this;
	// Each step takes off the view's scroll and adds its place in the parent: point (3, 7) with
	// origin (0, 5) and frame at (10, 20) becomes (13, 22). The root's own frame position is left
	// out.
	while (state != nullptr && state->parent != nullptr) {
		point = point - state->origin + state->frame.LeftTop();
		state = Of(state->parent);
	}
	return state != nullptr ? point - state->origin : point;
}

BPoint BViewState::FromRoot(BPoint point) const
{
	BPoint zero = ToRoot(BPoint());
	return point - zero;
}

void BViewState::SetFrame(BRect next)
{
	const BRect old = frame;
	frame = next;
	const float dw = next.Width() - old.Width();
	const float dh = next.Height() - old.Height();
	if (dw != 0 || dh != 0)
		for (BView* child : children)
			Of(child)->ParentResized(dw, dh);
	// By now the children have their new frames, so the hooks below find the finished layout. They
	// run in the calling thread.
	SyncWidget();
	if ((flags & B_FRAME_EVENTS) != 0) {
		if (next.LeftTop() != old.LeftTop())
			view->FrameMoved(next.LeftTop());
		if (dw != 0 || dh != 0)
			view->FrameResized(next.Width(), next.Height());
	}
}

void BViewState::ParentResized(float dw, float dh)
{
	BRect next = frame;
	// The low four bits hold the horizontal rule, the next four the vertical one. When the parent
	// grows by 20, following right shifts by 20, left and right widens by 20, and centre shifts by
	// 10.
	switch (resizingMode & 0x0f) {
		case B_FOLLOW_RIGHT:
			next.OffsetBy(dw, 0);
			break;
		case B_FOLLOW_LEFT_RIGHT:
			next.right += dw;
			break;
		case B_FOLLOW_H_CENTER:
			next.OffsetBy(dw / 2, 0);
			break;
		default:
			break;
	}
	switch (resizingMode & 0xf0) {
		case B_FOLLOW_BOTTOM:
			next.OffsetBy(0, dh);
			break;
		case B_FOLLOW_TOP_BOTTOM:
			next.bottom += dh;
			break;
		case B_FOLLOW_V_CENTER:
			next.OffsetBy(0, dh / 2);
			break;
		default:
			break;
	}
	if (next != frame)
		SetFrame(next);
}

void BViewState::ScrollTo(BPoint where)
{
	// Together with the value checks below, this ends the round trip when setting a bar scrolls
	// the view again.
	if (where == origin)
		return;
	origin = where;
	SyncWidget();
	Repaint(nullptr);
	if (horizontalBar != nullptr && horizontalBar->Value() != where.x)
		horizontalBar->SetValue(where.x);
	if (verticalBar != nullptr && verticalBar->Value() != where.y)
		verticalBar->SetValue(where.y);
}
