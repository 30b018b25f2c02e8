#include "platform/interface/BWindow.h"

#include "platform/interface/BView.h"

class BWindowState {
public:
	BString title;
	BRect frame;
	window_type type;
	uint32 flags;
	BView* root = nullptr;
	bigtime_t pulse = 0;
	bool hidden = true;
	float minWidth = 0, maxWidth = 99999, minHeight = 0, maxHeight = 99999;
};

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32)
	: BLooper(title), mWinState(new BWindowState)
{
	mWinState->title.SetTo(title);
	mWinState->frame = frame;
	mWinState->type = type;
	mWinState->flags = flags;
	mWinState->root = new BView(Bounds(), "", B_FOLLOW_ALL_SIDES, 0);
}

BWindow::~BWindow()
{
	delete mWinState->root;
	delete mWinState;
}

void BWindow::Quit() {}
void BWindow::DispatchMessage(BMessage* message, BHandler* handler) { BLooper::DispatchMessage(message, handler); }
void BWindow::MessageReceived(BMessage* message) { BLooper::MessageReceived(message); }
void BWindow::MenusBeginning() {}
void BWindow::MenusEnded() {}
void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::WindowActivated(bool) {}
void BWindow::Show() { mWinState->hidden = false; }
void BWindow::Hide() { mWinState->hidden = true; }
bool BWindow::IsHidden() const { return mWinState->hidden; }
bool BWindow::IsActive() const { return false; }
void BWindow::Activate(bool) {}
void BWindow::SetTitle(const char* title) { mWinState->title.SetTo(title); }
const char* BWindow::Title() const { return mWinState->title.String(); }
BRect BWindow::Frame() const { return mWinState->frame; }
BRect BWindow::Bounds() const { return BRect(0, 0, mWinState->frame.Width(), mWinState->frame.Height()); }
void BWindow::MoveTo(BPoint where) { mWinState->frame.OffsetTo(where); }
void BWindow::MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
void BWindow::MoveBy(float dx, float dy) { mWinState->frame.OffsetBy(dx, dy); }
void BWindow::ResizeTo(float width, float height)
{
	mWinState->frame.right = mWinState->frame.left + width;
	mWinState->frame.bottom = mWinState->frame.top + height;
}
void BWindow::ResizeBy(float dw, float dh) { ResizeTo(mWinState->frame.Width() + dw, mWinState->frame.Height() + dh); }
void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	mWinState->minWidth = minWidth;
	mWinState->maxWidth = maxWidth;
	mWinState->minHeight = minHeight;
	mWinState->maxHeight = maxHeight;
}
void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const
{
	*minWidth = mWinState->minWidth;
	*maxWidth = mWinState->maxWidth;
	*minHeight = mWinState->minHeight;
	*maxHeight = mWinState->maxHeight;
}
window_type BWindow::Type() const { return mWinState->type; }
uint32 BWindow::Flags() const { return mWinState->flags; }
void BWindow::AddChild(BView* child, BView* before) { mWinState->root->AddChild(child, before); }
bool BWindow::RemoveChild(BView* child) { return mWinState->root->RemoveChild(child); }
int32 BWindow::CountChildren() const { return mWinState->root->CountChildren(); }
BView* BWindow::ChildAt(int32 index) const { return mWinState->root->ChildAt(index); }
BView* BWindow::FindView(const char* name) const { return mWinState->root->FindView(name); }
BView* BWindow::CurrentFocus() const { return nullptr; }
BView* BWindow::ChildRoot() const { return mWinState->root; }
BMenuBar* BWindow::KeyMenuBar() const { return nullptr; }
void BWindow::SetKeyMenuBar(BMenuBar*) {}
void BWindow::SetPulseRate(bigtime_t rate) { mWinState->pulse = rate; }
bigtime_t BWindow::PulseRate() const { return mWinState->pulse; }
void BWindow::ConvertToScreen(BPoint*) const {}
BPoint BWindow::ConvertToScreen(BPoint point) const { return point; }
void BWindow::ConvertToScreen(BRect*) const {}
BRect BWindow::ConvertToScreen(BRect rect) const { return rect; }
void BWindow::ConvertFromScreen(BPoint*) const {}
BPoint BWindow::ConvertFromScreen(BPoint point) const { return point; }
void BWindow::ConvertFromScreen(BRect*) const {}
BRect BWindow::ConvertFromScreen(BRect rect) const { return rect; }
void BWindow::UpdateIfNeeded() {}
void BWindow::Flush() const {}
void BWindow::Sync() const {}
QWidget* BWindow::NativeWidget() const { return nullptr; }
