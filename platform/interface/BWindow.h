#pragma once
// A window of the desktop: a looper whose views draw and take input. Its
// loop is the GUI thread's; the GUI thread holds the window's lock while it
// delivers any event or message to it or its views. Frames are in screen
// coordinates and cover the window's content, without the desktop's frame.
#include "platform/app/BLooper.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/support/BPoint.h"
#include "platform/support/BRect.h"
#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"

class BMenuBar;
class BMessage;
class BView;
class BWindowState;
class QWidget;

class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	~BWindow() override;

	// Closes the window and deletes it (later, when called from inside one of
	// its own events or from a worker). The close box asks QuitRequested first
	// and closes only when it answers true.
	void Quit() override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;
	// Before a menu of the window's menu bar opens.
	virtual void MenusBeginning();
	virtual void MenusEnded();
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	bool IsActive() const;
	void Activate(bool active = true);

	void SetTitle(const char* title);
	const char* Title() const;
	BRect Frame() const;
	// Left top 0, 0.
	BRect Bounds() const;
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void MoveBy(float dx, float dy);
	// Kept within the size limits.
	void ResizeTo(float width, float height);
	void ResizeBy(float dw, float dh);
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;
	window_type Type() const;
	uint32 Flags() const;

	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	BView* CurrentFocus() const;
	// The top view, which holds the window's children.
	BView* ChildRoot() const;
	BMenuBar* KeyMenuBar() const;
	void SetKeyMenuBar(BMenuBar* bar);
	// The key posts a copy of the message (taken over) to the window: a letter
	// with the command key and the modifiers, a function key (B_F1_KEY to
	// B_F12_KEY) with the modifiers alone.
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message);

	// Pulse() reaches every view with B_PULSE_NEEDED at this rate
	// (microseconds); 0 stops it. May be called by a worker holding the lock.
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const;

	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	// Paints what is waiting to be painted, at once.
	void UpdateIfNeeded();
	void Flush() const;
	void Sync() const;

	// For the platform and for tests: the window's top-level widget.
	QWidget* NativeWidget() const;

private:
	friend class BWindowState;
	friend class BView;
	friend class BViewState;
	BWindowState* mWinState;
};
