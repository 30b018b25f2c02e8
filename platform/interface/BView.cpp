/*
 * Carries out a view's calls on the BViewState it creates and deletes, which holds the frame,
 * scroll origin, child list, drawing state and widget. Painting enters through paint, which lays
 * down the background and then calls Draw with the painter stored in the state. Drawing calls made
 * from Draw go through the Paint helper to a ViewPainter built on that painter, or end in a
 * repaint request when there is none. Parents own their children: a view deletes the ones it still
 * holds, while a removed child passes to the caller.
 */
#include "platform/interface/BView.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "platform/app/BMessage.h"
#include "platform/app/GuiQueue.h"
#include "platform/interface/BBitmap.h"
#include "platform/interface/BScrollBar.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/BitmapPrivate.h"
#include "platform/interface/DragPrivate.h"
#include "platform/interface/QtConvert.h"
#include "platform/interface/ViewPainter.h"
#include "platform/interface/ViewAccessible.h"
#include "platform/interface/ViewState.h"
#include "platform/interface/ViewWidget.h"
#include "platform/interface/WindowPrivate.h"

namespace view_dispatch {

BMessage* set_current(BWindow* window, BMessage* message)
{
	return BWindowState::SetCurrent(window, message);
}

// The painter and the bitmap flag hold only for the length of this call. Background work sits
// between save and restore, so the clip to the update rectangle is gone again when Draw starts;
// Draw gets the rectangle as an argument and keeps whatever clip the caller had set.
void paint(BView* view, QPainter* painter, BRect update, bool intoBitmap)
{
	BViewState* state = BViewState::Of(view);
	state->painter = painter;
	state->paintIntoBitmap = intoBitmap;
	painter->save();
	painter->setClipRect(qt_convert::area(update), Qt::IntersectClip);
	if (state->viewColor != B_TRANSPARENT_VIEW_COLOR)
		painter->fillRect(qt_convert::area(update), qt_convert::opaque(state->viewColor));
	// A tiled bitmap has to cover the whole update area, a single one just the part of its
	// destination that needs painting. With a destination of 0 to 31 across and an update of 16 to
	// 99, the untiled case paints 16 to 31.
	if (state->viewBitmap != nullptr)
		ViewPainter::TileBitmap(painter, state->viewBitmap, state->bitmapSrc, state->bitmapDst,
			(state->bitmapOptions & B_TILE_BITMAP) != 0 ? update : state->bitmapDst & update);
	painter->restore();
	view->Draw(update);
	state->painter = nullptr;
	state->paintIntoBitmap = false;
}

}


BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name), mState(new BViewState(this))
{
	mState->frame = frame;
	mState->resizingMode = resizingMode;
	mState->flags = flags;
}

// The derived part is already gone here, so a virtual call on this view ends in BView's own
// version. Leaving the parent comes first, so the parent's list never keeps a pointer to a deleted
// view.
BView::~BView()
{
	if (mState->parent != nullptr)
		mState->parent->RemoveChild(this);
	while (!mState->children.empty()) {
		BView* child = mState->children.back();
		// Taking the child out clears its parent, so its destructor does not call back into this
		// list. It also shortens the list, which is what ends the loop.
		RemoveChild(child);
		delete child;
	}
	delete mState->lines;
	delete mState;
}

// The hooks are empty here, so an override does not have to call BView's version.
void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::DrawAfterChildren(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::KeyDown(const char*, int32) {}
void BView::KeyUp(const char*, int32) {}
void BView::Pulse() {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::WindowActivated(bool) {}
void BView::TargetedByScrollView(BScrollView*) {}

void BView::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

BWindow* BView::Window() const
{
	return mState->window;
}

BView* BView::Parent() const
{
	return mState->parent;
}

// A null child, the view itself and a child that still has a parent are ignored without a word. To
// move a view, remove it from its old parent first.
void BView::AddChild(BView* child, BView* before)
{
	if (child == nullptr || child == this || child->mState->parent != nullptr)
		return;
	auto& list = mState->children;
	// When before is null or not a child of this view, find gives the end of the list and the
	// child is appended. With children a and c, adding b before c gives a, b, c.
	list.insert(std::find(list.begin(), list.end(), before), child);
	// The parent is set before the attach, so code run by the attach can already reach it through
	// Parent.
	child->mState->parent = this;
	if (mState->window != nullptr) {
		child->mState->Attach(mState->window);
		// Qt puts a new child widget on top of its siblings, so one inserted earlier in the list
		// has to be moved below the widget of the view it precedes.
		if (before != nullptr && before->mState->widget != nullptr && child->mState->widget != nullptr)
			child->mState->widget->stackUnder(before->mState->widget);
	} else if (mState->bitmap != nullptr)
		BViewState::SetBitmap(child, mState->bitmap);
}

// Succeeds just for a direct child; null or a deeper descendant gives false. Nothing is deleted:
// afterwards the caller owns the child and may add it elsewhere or delete it.
bool BView::RemoveChild(BView* child)
{
	auto& list = mState->children;
	auto at = std::find(list.begin(), list.end(), child);
	if (child == nullptr || at == list.end())
		return false;
	// Detaching comes before the erase, while the child still has its parent and its place in the
	// list.
	child->mState->Detach();
	list.erase(at);
	child->mState->parent = nullptr;
	BViewState::SetBitmap(child, nullptr);
	return true;
}

bool BView::RemoveSelf()
{
	return mState->parent != nullptr && mState->parent->RemoveChild(this);
}

int32 BView::CountChildren() const
{
	return static_cast<int32>(mState->children.size());
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= CountChildren())
		return nullptr;
	return mState->children[index];
}

// Looks the view up in its parent's list and steps from there. The ends need no test of their own,
// since ChildAt answers null out of range: for the first child a step of -1 asks for index -1.
static BView* Sibling(const BView* view, int step)
{
	BView* parent = view->Parent();
	if (parent == nullptr)
		return nullptr;
	for (int32 i = 0; i < parent->CountChildren(); i++)
		if (parent->ChildAt(i) == view)
			return parent->ChildAt(i + step);
	return nullptr;
}

BView* BView::NextSibling() const
{
	return Sibling(this, 1);
}

BView* BView::PreviousSibling() const
{
	return Sibling(this, -1);
}

// Searches depth first in child order and does not test the view itself. If the children are a,
// which holds a view named x, and then another x, the one inside a is found. Names must match
// exactly, including case.
BView* BView::FindView(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	for (BView* child : mState->children) {
		if (strcmp(child->Name(), name) == 0)
			return child;
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}

BRect BView::Frame() const
{
	return mState->frame;
}

// The frame's size placed at the scroll origin. A frame of (10, 20, 109, 69) scrolled to (0, 30)
// has bounds of (0, 30, 99, 79).
BRect BView::Bounds() const
{
	const BRect& frame = mState->frame;
	const BPoint& origin = mState->origin;
	return BRect(origin.x, origin.y, origin.x + frame.Width(), origin.y + frame.Height());
}

void BView::MoveTo(BPoint where)
{
	mState->SetFrame(mState->frame.OffsetToCopy(where.x, where.y));
}

void BView::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}

void BView::MoveBy(float dx, float dy)
{
	mState->SetFrame(mState->frame.OffsetByCopy(dx, dy));
}

// Width and height are distances between inclusive edges, one less than the number of pixels: left
// 10 and width 99 give right 109, which is 100 pixels. Negative sizes become 0, so ResizeBy can't
// turn the frame inside out.
void BView::ResizeTo(float width, float height)
{
	BRect frame = mState->frame;
	frame.right = frame.left + std::max(0.0f, width);
	frame.bottom = frame.top + std::max(0.0f, height);
	mState->SetFrame(frame);
}

void BView::ResizeBy(float dw, float dh)
{
	ResizeTo(mState->frame.Width() + dw, mState->frame.Height() + dh);
}

void BView::ScrollTo(BPoint where)
{
	mState->ScrollTo(where);
}

// Goes through the virtual ScrollTo, so a class that overrides ScrollTo sees relative scrolling
// too.
void BView::ScrollBy(float dx, float dy)
{
	ScrollTo(mState->origin + BPoint(dx, dy));
}

// The default preference is the present size, which makes ResizeToPreferred change nothing until a
// class overrides this. Either pointer may be null.
void BView::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = mState->frame.Width();
	if (height != nullptr)
		*height = mState->frame.Height();
}

void BView::ResizeToPreferred()
{
	// Both values start out unset, so an override of GetPreferredSize has to fill in both.
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

uint32 BView::ResizingMode() const
{
	return mState->resizingMode;
}

void BView::SetResizingMode(uint32 mode)
{
	mState->resizingMode = mode;
}

uint32 BView::Flags() const
{
	return mState->flags;
}

void BView::SetFlags(uint32 flags)
{
	mState->flags = flags;
	// The flags are stored at once, the focus policy follows through RunForView. A view with a
	// native child is left out, so its widget's policy is not touched from here.
	mState->RunForView([](BViewState* state) {
		if (state->widget != nullptr && state->native == nullptr)
			state->widget->setFocusPolicy(
				(state->flags & B_NAVIGABLE) != 0 ? Qt::StrongFocus : Qt::NoFocus);
	});
}

// Hidden is a plain flag, not a count: one Show undoes any number of Hide calls.
void BView::Show()
{
	mState->hidden = false;
	mState->SyncWidget();
}

void BView::Hide()
{
	mState->hidden = true;
	mState->SyncWidget();
}

// A view counts as hidden when it or one of its ancestors is. The window is not asked, so views in
// a hidden window can still answer false.
bool BView::IsHidden() const
{
	for (const BView* view = this; view != nullptr; view = view->Parent())
		if (view->mState->hidden)
			return true;
	return false;
}

void BView::MakeFocus(bool focus)
{
	mState->RunForView([focus](BViewState* state) {
		// A native child takes the keyboard in place of the view's own widget. Without a widget
		// the request is dropped, not remembered for a later attach.
		QWidget* target = state->native != nullptr ? state->native : state->widget;
		if (target == nullptr)
			return;
		// Focus is given up just when this view's target holds it, so MakeFocus(false) does not
		// take it from another view.
		if (focus)
			target->setFocus(Qt::OtherFocusReason);
		else if (target->hasFocus())
			target->clearFocus();
	});
}

// Widgets may be asked only in the GUI thread; on another thread the answer is false, whatever the
// real focus. Focus in the native child counts as the view's.
bool BView::IsFocus() const
{
	// Widgets may be asked only in the GUI thread; elsewhere the answer is false, whatever the
	// real focus.
	if (!gui_queue::in_gui_thread() || mState->widget == nullptr)
		return false;
	QWidget* focused = QApplication::focusWidget();
	return focused != nullptr && (focused == mState->widget || focused == mState->native);
}

BScrollBar* BView::ScrollBar(orientation posture) const
{
	return posture == B_VERTICAL ? mState->verticalBar : mState->horizontalBar;
}

// Without a window the offset is zero, so screen coordinates then equal those of the topmost view.
// Both directions of the conversion use this same offset and so undo each other.
static BPoint WindowOffset(const BView* view)
{
	BWindow* window = view->Window();
	return window != nullptr ? window->Frame().LeftTop() : BPoint();
}

void BView::ConvertToScreen(BPoint* point) const
{
	*point = ConvertToScreen(*point);
}

BPoint BView::ConvertToScreen(BPoint point) const
{
	return mState->ToRoot(point) + WindowOffset(this);
}

void BView::ConvertToScreen(BRect* rect) const
{
	*rect = ConvertToScreen(*rect);
}

BRect BView::ConvertToScreen(BRect rect) const
{
	return BRect(ConvertToScreen(rect.LeftTop()), ConvertToScreen(rect.RightBottom()));
}

void BView::ConvertFromScreen(BPoint* point) const
{
	*point = ConvertFromScreen(*point);
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	return mState->FromRoot(point - WindowOffset(this));
}

void BView::ConvertFromScreen(BRect* rect) const
{
	*rect = ConvertFromScreen(*rect);
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	return BRect(ConvertFromScreen(rect.LeftTop()), ConvertFromScreen(rect.RightBottom()));
}

void BView::ConvertToParent(BPoint* point) const
{
	*point = ConvertToParent(*point);
}

// Takes the scroll origin off, then adds the frame's position. With origin (0, 30) and a frame at
// (10, 20), the point (5, 45) becomes (15, 35); ConvertFromParent turns it back into (5, 45).
BPoint BView::ConvertToParent(BPoint point) const
{
	return point - mState->origin + mState->frame.LeftTop();
}

void BView::ConvertToParent(BRect* rect) const
{
	*rect = ConvertToParent(*rect);
}

// Converting two corners is enough, because the conversion only shifts points and the size stays
// the same.
BRect BView::ConvertToParent(BRect rect) const
{
	return BRect(ConvertToParent(rect.LeftTop()), ConvertToParent(rect.RightBottom()));
}

void BView::ConvertFromParent(BPoint* point) const
{
	*point = ConvertFromParent(*point);
}

BPoint BView::ConvertFromParent(BPoint point) const
{
	return point - mState->frame.LeftTop() + mState->origin;
}

void BView::ConvertFromParent(BRect* rect) const
{
	*rect = ConvertFromParent(*rect);
}

BRect BView::ConvertFromParent(BRect rect) const
{
	return BRect(ConvertFromParent(rect.LeftTop()), ConvertFromParent(rect.RightBottom()));
}

void BView::SetViewColor(rgb_color color)
{
	// An unchanged colour returns early, so a Draw that sets it every time does not ask for
	// another repaint.
	if (mState->viewColor == color)
		return;
	mState->viewColor = color;
	mState->UpdateOpacity();
	mState->Repaint(nullptr);
}

void BView::SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetViewColor(make_color(r, g, b, a));
}

rgb_color BView::ViewColor() const
{
	return mState->viewColor;
}

// High and low colour, like the rest of the drawing state, apply to the drawing calls that follow.
// Setting them asks for no repaint.
void BView::SetHighColor(rgb_color color)
{
	mState->draw.high = color;
}

void BView::SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetHighColor(make_color(r, g, b, a));
}

rgb_color BView::HighColor() const
{
	return mState->draw.high;
}

void BView::SetLowColor(rgb_color color)
{
	mState->draw.low = color;
}

void BView::SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetLowColor(make_color(r, g, b, a));
}

rgb_color BView::LowColor() const
{
	return mState->draw.low;
}

void BView::SetViewBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect, uint32,
	uint32 options)
{
	// Just the pointer is kept, and paint reads it each time the view is painted. The bitmap must
	// stay alive until another one is set or ClearViewBitmap is called.
	mState->viewBitmap = bitmap;
	mState->bitmapSrc = srcRect;
	mState->bitmapDst = dstRect;
	mState->bitmapOptions = options;
	mState->Repaint(nullptr);
}

void BView::SetViewBitmap(const BBitmap* bitmap, uint32 followFlags, uint32 options)
{
	// A null bitmap gets an empty rectangle and has the same effect as ClearViewBitmap, since
	// paint skips a null one.
	BRect bounds = bitmap != nullptr ? bitmap->Bounds() : BRect();
	SetViewBitmap(bitmap, bounds, bounds, followFlags, options);
}

void BView::ClearViewBitmap()
{
	mState->viewBitmap = nullptr;
	mState->Repaint(nullptr);
}

void BView::SetDrawingMode(drawing_mode mode)
{
	mState->draw.mode = mode;
}

drawing_mode BView::DrawingMode() const
{
	return mState->draw.mode;
}

void BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
	mState->draw.srcAlpha = srcAlpha;
	mState->draw.alphaFunc = alphaFunc;
}

void BView::GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const
{
	if (srcAlpha != nullptr)
		*srcAlpha = mState->draw.srcAlpha;
	if (alphaFunc != nullptr)
		*alphaFunc = mState->draw.alphaFunc;
}

void BView::SetPenSize(float size)
{
	mState->draw.penSize = size;
}

float BView::PenSize() const
{
	return mState->draw.penSize;
}

void BView::MovePenTo(BPoint point)
{
	mState->draw.pen = point;
}

void BView::MovePenTo(float x, float y)
{
	MovePenTo(BPoint(x, y));
}

void BView::MovePenBy(float dx, float dy)
{
	mState->draw.pen += BPoint(dx, dy);
}

BPoint BView::PenLocation() const
{
	return mState->draw.pen;
}

void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == nullptr)
		return;
	mState->draw.font.TakeOver(*font, mask);
}

void BView::GetFont(BFont* font) const
{
	*font = mState->draw.font;
}

void BView::SetFontSize(float size)
{
	mState->draw.font.SetSize(size);
}

void BView::GetFontHeight(font_height* height) const
{
	mState->draw.font.GetHeight(height);
}

float BView::StringWidth(const char* string) const
{
	return mState->draw.font.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
	return mState->draw.font.StringWidth(string, length);
}

// Saves the whole drawing state: colours, modes, pen size, pen position and font. View colour and
// scroll origin are not part of it. Painting does not empty the stack, so each push made in Draw
// needs its own PopState.
void BView::PushState()
{
	mState->stack.push_back(mState->draw);
}

void BView::PopState()
{
	// A pop without a matching push leaves the state as it is.
	if (mState->stack.empty())
		return;
	mState->draw = mState->stack.back();
	mState->stack.pop_back();
}

// Runs a drawing operation on the painter of the moment; outside Draw and
// outside a locked bitmap the view is only marked for a repaint, which calls
// Draw again.
template <typename Operation>
static void Paint(BViewState* state, Operation operation)
{
	bool intoBitmap = false;
	QPainter* painter = state->ActivePainter(&intoBitmap);
	// The operation is not run or kept in this case, so a caller that expects a result from it
	// must cope with getting none, as DrawString does.
	if (painter == nullptr) {
		state->Repaint(nullptr);
		return;
	}
	// Built anew for each operation from the current drawing state, so a colour or font changed
	// between two calls counts for the second.
	ViewPainter drawing(painter, state->draw, intoBitmap);
	operation(drawing);
}

void BView::StrokeLine(BPoint toPoint, pattern p)
{
	StrokeLine(mState->draw.pen, toPoint, p);
}

void BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
	Paint(mState, [&](ViewPainter& drawing) { drawing.StrokeLine(start, end, p); });
	// The pen moves even when nothing was painted, so a chain of StrokeLine(toPoint) calls keeps
	// its positions either way.
	mState->draw.pen = end;
}

void BView::StrokeRect(BRect rect, pattern p)
{
	Paint(mState, [&](ViewPainter& drawing) { drawing.StrokeRect(rect, p); });
}

void BView::FillRect(BRect rect, pattern p)
{
	Paint(mState, [&](ViewPainter& drawing) { drawing.FillRect(rect, p); });
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
	Paint(mState, [&](ViewPainter& drawing) { drawing.StrokeEllipse(rect, p); });
}

void BView::FillEllipse(BRect rect, pattern p)
{
	Paint(mState, [&](ViewPainter& drawing) { drawing.FillEllipse(rect, p); });
}

void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
	const BPoint points[] = {p1, p2, p3};
	Paint(mState, [&](ViewPainter& drawing) { drawing.StrokePolygon(points, 3, p); });
}

void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
	const BPoint points[] = {p1, p2, p3};
	Paint(mState, [&](ViewPainter& drawing) { drawing.FillPolygon(points, 3, p); });
}

// Starting again throws away an array that was not ended. The count only reserves room: more lines
// may be added, and a negative count is taken as 0.
void BView::BeginLineArray(int32 count)
{
	delete mState->lines;
	mState->lines = new std::vector<LineArrayEntry>;
	mState->lines->reserve(std::max(0, count));
}

// Lines added outside BeginLineArray and EndLineArray are ignored.
void BView::AddLine(BPoint start, BPoint end, rgb_color color)
{
	if (mState->lines != nullptr)
		mState->lines->push_back({start, end, color});
}

void BView::EndLineArray()
{
	// The array is taken out of the state first, so the view is ready for a new one. All lines go
	// through a single ViewPainter, each in its own colour. Outside painting they are dropped, and
	// a repaint is all that is asked for.
	std::vector<LineArrayEntry>* lines = mState->lines;
	mState->lines = nullptr;
	if (lines == nullptr)
		return;
	Paint(mState, [lines](ViewPainter& drawing) {
		for (const LineArrayEntry& line : *lines)
			drawing.StrokeLine(line.start, line.end, line.color);
	});
	delete lines;
}

void BView::DrawString(const char* string)
{
	DrawString(string, mState->draw.pen);
}

void BView::DrawString(const char* string, int32 length)
{
	DrawString(string, length, mState->draw.pen);
}

void BView::DrawString(const char* string, BPoint where)
{
	// A null string gets length 0, which the last overload turns away before it touches the pen.
	DrawString(string, string != nullptr ? static_cast<int32>(strlen(string)) : 0, where);
}

void BView::DrawString(const char* string, int32 length, BPoint where)
{
	if (string == nullptr || length <= 0)
		return;
	// A width of -1 marks text that was not painted. The font then measures it, so the pen still
	// moves on: text at (10, 20) that is 42 wide leaves the pen at (52, 20).
	float width = -1;
	Paint(mState, [&](ViewPainter& drawing) { width = drawing.DrawString(string, length, where); });
	if (width < 0)
		width = StringWidth(string, length);
	mState->draw.pen = BPoint(where.x + width, where.y);
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, mState->draw.pen);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	// The destination has the bitmap's own size, moved to the point, so the picture is not scaled.
	if (bitmap != nullptr)
		DrawBitmap(bitmap, bitmap->Bounds(), bitmap->Bounds().OffsetToCopy(where.x, where.y));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect dstRect)
{
	if (bitmap != nullptr)
		DrawBitmap(bitmap, bitmap->Bounds(), dstRect);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect)
{
	if (bitmap == nullptr)
		return;
	Paint(mState, [&](ViewPainter& drawing) { drawing.DrawBitmap(bitmap, srcRect, dstRect); });
}

// The Async versions draw before they return, just like DrawBitmap, which leaves Sync and Flush
// nothing to wait for.
void BView::DrawBitmapAsync(const BBitmap* bitmap)
{
	DrawBitmap(bitmap);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
	DrawBitmap(bitmap, where);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect dstRect)
{
	DrawBitmap(bitmap, dstRect);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect srcRect, BRect dstRect)
{
	DrawBitmap(bitmap, srcRect, dstRect);
}

void BView::Invalidate()
{
	mState->Repaint(nullptr);
}

void BView::Invalidate(BRect rect)
{
	mState->Repaint(&rect);
}

void BView::Sync() const
{
}

void BView::Flush() const
{
}

status_t BView::SetMouseEventMask(uint32 mask, uint32)
{
	// While a button is held, the widget under the press receives every
	// pointer event, also outside it.
	mState->eventMask = mask;
	return B_OK;
}

// Reads the pointer and buttons as Qt knows them now, without looking at queued messages. The
// position comes in screen coordinates, so it depends on the window's stored frame. Either result
// pointer may be null.
void BView::GetMouse(BPoint* location, uint32* buttons, bool)
{
	// Qt gives the pointer in screen coordinates, so the result depends on the window's stored
	// frame. Either result pointer may be null.
	if (location != nullptr)
		*location = ConvertFromScreen(qt_convert::point(QPointF(QCursor::pos())));
	if (buttons != nullptr)
		*buttons = qt_convert::buttons(QGuiApplication::mouseButtons());
}

void BView::DragMessage(BMessage* message, BBitmap* image, drawing_mode, BPoint offset,
	BHandler*)
{
	drag_private::start(this, message, image, offset);
}

void BView::DragMessage(BMessage* message, BBitmap* image, BPoint offset, BHandler* replyTo)
{
	DragMessage(message, image, B_OP_COPY, offset, replyTo);
}

void BView::DragMessage(BMessage* message, BRect dragRect, BHandler*)
{
	// Draws a black outline, one pixel thick, in the size of the rectangle. Edges are inclusive,
	// hence the added 1: a rectangle of (10, 10, 41, 25) gives 32 by 16 pixels. The drag takes
	// over the bitmap, so it is not deleted here.
	auto* outline = new BBitmap(dragRect.OffsetToCopy(0, 0), B_RGBA32);
	const int32 width = outline->Bounds().IntegerWidth() + 1;
	const int32 height = outline->Bounds().IntegerHeight() + 1;
	for (int32 y = 0; y < height; y++)
		for (int32 x = 0; x < width; x++)
			if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
				bitmap_private::write_pixel(B_RGBA32,
					static_cast<uint8*>(outline->Bits()) + y * outline->BytesPerRow() + x * 4,
					make_color(0, 0, 0, 255));
	drag_private::start(this, message, outline, BPoint(0, 0));
}

void BView::SetAccessibleName(const char* name)
{
	mState->accessibleName.SetTo(name);
	// Tells assistive software about the new name, which it may have read already.
	view_accessible::notify(this, QAccessible::NameChanged);
}

const char* BView::AccessibleName() const
{
	return mState->accessibleName.String();
}

void BView::SetAccessibleRole(accessible_role role)
{
	mState->accessibleRole = role;
}

accessible_role BView::AccessibleRole() const
{
	return mState->accessibleRole;
}

QWidget* BView::NativeWidget() const
{
	return mState->widget;
}

QWidget* BView::CreateNativeWidget(QWidget*)
{
	// Null means the view draws itself; the focus calls then use the view's own widget.
	return nullptr;
}

QWidget* BView::NativeChild() const
{
	return mState->native;
}

BRect BView::NativeChildFrame() const
{
	return Bounds();
}
