#pragma once
// Pictures of views, for tests and the demo: a view painted offscreen with
// all its children, as they show on screen.
#include "platform/interface/BBitmap.h"
#include "platform/support/BRect.h"

class BView;
class BMessage;
class BWindow;

// A new B_RGBA32 bitmap of the view's bounds size holding what the view
// shows, its children included; the caller owns it. The view must belong to
// a window (shown or not). GUI thread; takes the window's lock.
BBitmap* render_view(BView* view);
// The whole content of a window.
BBitmap* render_window(BWindow* window);
// Writes a bitmap as a PNG file. B_OK or B_ERROR.
status_t save_bitmap_png(const BBitmap* bitmap, const char* path);

// Drags started so far (DragMessage), the last one's message, image bounds
// and the point of the image held by the pointer. On the offscreen platform
// a drag is only recorded.
int32 drag_count();
const BMessage* last_drag_message();
BRect last_drag_image_bounds();
BPoint last_drag_offset();
