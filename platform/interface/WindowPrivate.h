#pragma once
// The private state of a window and its top-level widget.
#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/interface/BWindow.h"
#include "platform/support/BString.h"

class BMenuBar;
class BMessage;

class WindowWidget : public QWidget {
public:
	explicit WindowWidget(BWindow* window);

	void Forget() { mWindow = nullptr; }

protected:
	void closeEvent(QCloseEvent* event) override;
	void resizeEvent(QResizeEvent* event) override;
	void moveEvent(QMoveEvent* event) override;
	void changeEvent(QEvent* event) override;
	// Tab and Shift+Tab go through the window's controls in reading order.
	bool focusNextPrevChild(bool next) override;

private:
	// The window takes the widget's new place and size.
	void TakeGeometry();

	BWindow* mWindow;
};

class BWindowState {
public:
	static BWindowState* Of(const BWindow* window) { return window->mWinState; }
	// The token of the window's looper, for work queued to it.
	static int32 Token(const BWindow* window);
	// Runs in the GUI thread at once, or later if the window still exists.
	static void RunForWindow(BWindow* window, std::function<void(BWindow*)> work);
	// Makes message the window's current one; gives the previous.
	static BMessage* SetCurrent(BWindow* window, BMessage* message);

	void ApplyPulseRate();
	void Pulse();
	// Our frame follows the widget (after the user moved or resized it).
	void TakeWidgetGeometry();
	// The widget follows our frame.
	void PlaceWidget();
	// A frame whose title bar is off every screen moves onto the nearest one.
	void KeepTitleBarOnScreen();
	// Whether the platform tells where a window is: Wayland tells a client
	// nothing of it and places its windows itself.
	static bool PositionsKnown();

	BWindow* window = nullptr;
	BString title;
	BRect frame;
	window_type type = B_TITLED_WINDOW;
	uint32 flags = 0;
	BView* root = nullptr;
	WindowWidget* widget = nullptr;
	QTimer* pulseTimer = nullptr;
	bigtime_t pulseRate = 0;
	BMenuBar* keyMenuBar = nullptr;
	float minWidth = 0;
	float maxWidth = 32767;
	float minHeight = 0;
	float maxHeight = 32767;
	bool placing = false;
};
