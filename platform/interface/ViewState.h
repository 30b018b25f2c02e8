#pragma once
// The private state of a view: our own data, and the widget that shows it
// while it belongs to a window. Data changes need the window's lock; widget
// work happens only in the GUI thread, asked for from other threads through
// the GUI queue.
#include <QPointer>
#include <atomic>
#include <vector>

#include "platform/interface/BFont.h"
#include "platform/interface/BView.h"
#include "platform/support/BString.h"

class BScrollBar;
class QPainter;
class ViewWidget;

struct LineArrayEntry {
	BPoint start;
	BPoint end;
	rgb_color color;
};

struct DrawingState {
	rgb_color high;
	rgb_color low;
	BFont font;
	drawing_mode mode;
	source_alpha srcAlpha;
	alpha_function alphaFunc;
	float penSize;
	BPoint pen;
};

namespace view_dispatch {

// Makes message the window's current one; gives the previous.
BMessage* set_current(BWindow* window, BMessage* message);
// Paints the view (its background, its view bitmap, then Draw) with painter
// in view coordinates, clipped to update.
void paint(BView* view, QPainter* painter, BRect update, bool intoBitmap);

}

class BViewState {
public:
	explicit BViewState(BView* owner);

	static BViewState* Of(const BView* view) { return view->mState; }
	// The view and its children draw into the bitmap (null: into none).
	static void SetBitmap(BView* view, BBitmap* bitmap);

	// The view and its children join the window: widgets, handlers, hooks.
	void Attach(BWindow* window);
	// They leave it: hooks, handlers, widgets.
	void Detach();

	// Widget geometry from our frame (GUI thread: now; else queued).
	void SyncWidget();
	// A repaint of rect (view coordinates) or of the whole view; any thread.
	void Repaint(const BRect* rect);
	// A repaint of the whole view, in the GUI thread at most every interval
	// milliseconds (at once when it was painted longer ago); any thread.
	void RepaintAtMostEvery(int interval);
	// Runs in the GUI thread at once, or later for the view if it is still in
	// its window then.
	void RunForView(std::function<void(BViewState*)> work);

	// The painter that drawing calls use now, with view coordinates; null
	// outside Draw and outside a locked bitmap.
	QPainter* ActivePainter(bool* intoBitmap);
	// Moves and resizes, applying the children's resizing modes and calling
	// the frame hooks.
	void SetFrame(BRect frame);
	void ScrollTo(BPoint origin);
	// The point of view coordinates in the coordinates of the root of its
	// window (or bitmap).
	BPoint ToRoot(BPoint point) const;
	BPoint FromRoot(BPoint point) const;
	// Every view of the subtree, parents first.
	void ForEach(const std::function<void(BView*)>& visit);
	// A view with a colour of its own fills every pixel it is asked to
	// paint: its widget is opaque, so its repaint paints nothing behind it
	// (a list filing rows repaints itself, not the window's background).
	void UpdateOpacity();

	BView* view;
	BRect frame;
	BPoint origin;
	uint32 resizingMode = 0;
	uint32 flags = 0;
	rgb_color viewColor = {255, 255, 255, 255};
	DrawingState draw;
	std::vector<DrawingState> stack;
	BView* parent = nullptr;
	BWindow* window = nullptr;
	BBitmap* bitmap = nullptr;
	std::vector<BView*> children;
	bool hidden = false;
	BString accessibleName;
	accessible_role accessibleRole = B_ACCESSIBLE_VIEW;
	const BBitmap* viewBitmap = nullptr;
	BRect bitmapSrc;
	BRect bitmapDst;
	uint32 bitmapOptions = 0;
	uint32 eventMask = 0;
	BScrollBar* horizontalBar = nullptr;
	BScrollBar* verticalBar = nullptr;
	std::vector<LineArrayEntry>* lines = nullptr;
	ViewWidget* widget = nullptr;
	QWidget* native = nullptr;
	QPainter* painter = nullptr;
	bool paintIntoBitmap = false;
	std::atomic<bool> repaintQueued{false};
	std::atomic<bool> syncQueued{false};

private:
	void CreateWidget(QWidget* parentWidget);
	void DestroyWidget();
	void PlaceWidget();
	void ParentResized(float dw, float dh);
};
