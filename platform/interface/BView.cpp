#include "platform/interface/BView.h"

#include <algorithm>

#include "platform/interface/BBitmap.h"
#include "platform/interface/ViewState.h"
#include "platform/interface/BWindow.h"

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name), mState(new BViewState(this))
{
	mState->frame = frame;
	mState->resizingMode = resizingMode;
	mState->flags = flags;
}

BView::~BView()
{
	while (!mState->children.empty()) {
		BView* child = mState->children.back();
		RemoveChild(child);
		delete child;
	}
	if (mState->parent != nullptr)
		mState->parent->RemoveChild(this);
	delete mState;
}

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
void BView::MessageReceived(BMessage* message) { BHandler::MessageReceived(message); }

BWindow* BView::Window() const { return mState->window; }
BView* BView::Parent() const { return mState->parent; }

void BView::AddChild(BView* child, BView* before)
{
	auto& list = mState->children;
	auto at = std::find(list.begin(), list.end(), before);
	list.insert(at, child);
	child->mState->parent = this;
	child->mState->window = mState->window;
}

bool BView::RemoveChild(BView* child)
{
	auto& list = mState->children;
	auto at = std::find(list.begin(), list.end(), child);
	if (at == list.end())
		return false;
	list.erase(at);
	child->mState->parent = nullptr;
	child->mState->window = nullptr;
	return true;
}

bool BView::RemoveSelf()
{
	return mState->parent != nullptr && mState->parent->RemoveChild(this);
}

int32 BView::CountChildren() const { return static_cast<int32>(mState->children.size()); }
BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= CountChildren())
		return nullptr;
	return mState->children[index];
}
BView* BView::NextSibling() const { return nullptr; }
BView* BView::PreviousSibling() const { return nullptr; }
BView* BView::FindView(const char*) const { return nullptr; }

BRect BView::Frame() const { return mState->frame; }
BRect BView::Bounds() const
{
	BRect frame = mState->frame;
	return BRect(mState->origin.x, mState->origin.y, mState->origin.x + frame.Width(),
		mState->origin.y + frame.Height());
}
void BView::MoveTo(BPoint where) { mState->frame.OffsetTo(where); }
void BView::MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
void BView::MoveBy(float dx, float dy) { mState->frame.OffsetBy(dx, dy); }
void BView::ResizeTo(float width, float height)
{
	mState->frame.right = mState->frame.left + width;
	mState->frame.bottom = mState->frame.top + height;
}
void BView::ResizeBy(float dw, float dh) { ResizeTo(mState->frame.Width() + dw, mState->frame.Height() + dh); }
void BView::ScrollTo(BPoint where) { mState->origin = where; }
void BView::ScrollBy(float dx, float dy) { ScrollTo(mState->origin + BPoint(dx, dy)); }
void BView::GetPreferredSize(float* width, float* height)
{
	*width = mState->frame.Width();
	*height = mState->frame.Height();
}
void BView::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}
uint32 BView::ResizingMode() const { return mState->resizingMode; }
void BView::SetResizingMode(uint32 mode) { mState->resizingMode = mode; }
uint32 BView::Flags() const { return mState->flags; }
void BView::SetFlags(uint32 flags) { mState->flags = flags; }
void BView::Show() { mState->hidden = false; }
void BView::Hide() { mState->hidden = true; }
bool BView::IsHidden() const { return mState->hidden; }
void BView::MakeFocus(bool) {}
bool BView::IsFocus() const { return false; }
BScrollBar* BView::ScrollBar(orientation posture) const
{
	return posture == B_VERTICAL ? mState->verticalBar : mState->horizontalBar;
}

void BView::ConvertToScreen(BPoint*) const {}
BPoint BView::ConvertToScreen(BPoint point) const { return point; }
void BView::ConvertToScreen(BRect*) const {}
BRect BView::ConvertToScreen(BRect rect) const { return rect; }
void BView::ConvertFromScreen(BPoint*) const {}
BPoint BView::ConvertFromScreen(BPoint point) const { return point; }
void BView::ConvertFromScreen(BRect*) const {}
BRect BView::ConvertFromScreen(BRect rect) const { return rect; }
void BView::ConvertToParent(BPoint*) const {}
BPoint BView::ConvertToParent(BPoint point) const { return point; }
void BView::ConvertToParent(BRect*) const {}
BRect BView::ConvertToParent(BRect rect) const { return rect; }
void BView::ConvertFromParent(BPoint*) const {}
BPoint BView::ConvertFromParent(BPoint point) const { return point; }
void BView::ConvertFromParent(BRect*) const {}
BRect BView::ConvertFromParent(BRect rect) const { return rect; }

void BView::SetViewColor(rgb_color color) { mState->viewColor = color; }
void BView::SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a) { SetViewColor(make_color(r, g, b, a)); }
rgb_color BView::ViewColor() const { return mState->viewColor; }
void BView::SetHighColor(rgb_color color) { mState->draw.high = color; }
void BView::SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a) { SetHighColor(make_color(r, g, b, a)); }
rgb_color BView::HighColor() const { return mState->draw.high; }
void BView::SetLowColor(rgb_color color) { mState->draw.low = color; }
void BView::SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a) { SetLowColor(make_color(r, g, b, a)); }
rgb_color BView::LowColor() const { return mState->draw.low; }
void BView::SetViewBitmap(const BBitmap* bitmap, BRect, BRect, uint32, uint32) { mState->viewBitmap = bitmap; }
void BView::SetViewBitmap(const BBitmap* bitmap, uint32, uint32) { mState->viewBitmap = bitmap; }
void BView::ClearViewBitmap() { mState->viewBitmap = nullptr; }

void BView::SetDrawingMode(drawing_mode mode) { mState->draw.mode = mode; }
drawing_mode BView::DrawingMode() const { return mState->draw.mode; }
void BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
	mState->draw.srcAlpha = srcAlpha;
	mState->draw.alphaFunc = alphaFunc;
}
void BView::GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const
{
	*srcAlpha = mState->draw.srcAlpha;
	*alphaFunc = mState->draw.alphaFunc;
}
void BView::SetPenSize(float size) { mState->draw.penSize = size; }
float BView::PenSize() const { return mState->draw.penSize; }
void BView::MovePenTo(BPoint point) { mState->draw.pen = point; }
void BView::MovePenTo(float x, float y) { MovePenTo(BPoint(x, y)); }
void BView::MovePenBy(float dx, float dy) { mState->draw.pen += BPoint(dx, dy); }
BPoint BView::PenLocation() const { return mState->draw.pen; }
void BView::SetFont(const BFont* font, uint32 mask) { mState->draw.font.TakeOver(*font, mask); }
void BView::GetFont(BFont* font) const { *font = mState->draw.font; }
void BView::SetFontSize(float size) { mState->draw.font.SetSize(size); }
void BView::GetFontHeight(font_height* height) const { mState->draw.font.GetHeight(height); }
float BView::StringWidth(const char* string) const { return mState->draw.font.StringWidth(string); }
float BView::StringWidth(const char* string, int32 length) const
{
	return mState->draw.font.StringWidth(string, length);
}
void BView::PushState() { mState->stack.push_back(mState->draw); }
void BView::PopState()
{
	if (mState->stack.empty())
		return;
	mState->draw = mState->stack.back();
	mState->stack.pop_back();
}

void BView::StrokeLine(BPoint, pattern) {}
void BView::StrokeLine(BPoint, BPoint, pattern) {}
void BView::StrokeRect(BRect, pattern) {}
void BView::FillRect(BRect, pattern) {}
void BView::StrokeEllipse(BRect, pattern) {}
void BView::FillEllipse(BRect, pattern) {}
void BView::StrokeTriangle(BPoint, BPoint, BPoint, pattern) {}
void BView::FillTriangle(BPoint, BPoint, BPoint, pattern) {}
void BView::BeginLineArray(int32) {}
void BView::AddLine(BPoint, BPoint, rgb_color) {}
void BView::EndLineArray() {}
void BView::DrawString(const char*) {}
void BView::DrawString(const char*, int32) {}
void BView::DrawString(const char*, BPoint) {}
void BView::DrawString(const char*, int32, BPoint) {}
void BView::DrawBitmap(const BBitmap*) {}
void BView::DrawBitmap(const BBitmap*, BPoint) {}
void BView::DrawBitmap(const BBitmap*, BRect) {}
void BView::DrawBitmap(const BBitmap*, BRect, BRect) {}
void BView::DrawBitmapAsync(const BBitmap*) {}
void BView::DrawBitmapAsync(const BBitmap*, BPoint) {}
void BView::DrawBitmapAsync(const BBitmap*, BRect) {}
void BView::DrawBitmapAsync(const BBitmap*, BRect, BRect) {}
void BView::Invalidate() {}
void BView::Invalidate(BRect) {}
void BView::Sync() const {}
void BView::Flush() const {}

status_t BView::SetMouseEventMask(uint32 mask, uint32) { mState->eventMask = mask; return B_OK; }
void BView::GetMouse(BPoint* location, uint32* buttons, bool)
{
	*location = BPoint();
	*buttons = 0;
}
void BView::DragMessage(BMessage*, BBitmap* image, drawing_mode, BPoint, BHandler*) { delete image; }
void BView::DragMessage(BMessage*, BBitmap* image, BPoint, BHandler*) { delete image; }
void BView::DragMessage(BMessage*, BRect, BHandler*) {}

QWidget* BView::NativeWidget() const { return mState->widget; }
QWidget* BView::CreateNativeWidget(QWidget*) { return nullptr; }
QWidget* BView::NativeChild() const { return mState->native; }
