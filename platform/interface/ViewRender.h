#pragma once
// Pictures of views, for tests and the demo: a view painted offscreen with
// all its children, as they show on screen.
#include "platform/interface/BBitmap.h"
#include "platform/support/BRect.h"

class BView;
class BWindow;

// A new B_RGBA32 bitmap of the view's bounds size holding what the view
// shows, its children included; the caller owns it. The view must belong to
// a window (shown or not). GUI thread; takes the window's lock.
BBitmap* render_view(BView* view);
// The whole content of a window.
BBitmap* render_window(BWindow* window);
// Writes a bitmap as a PNG file. B_OK or B_ERROR.
status_t save_bitmap_png(const BBitmap* bitmap, const char* path);
