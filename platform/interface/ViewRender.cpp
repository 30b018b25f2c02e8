#include "platform/interface/ViewRender.h"

#include "platform/interface/BView.h"
#include "platform/interface/BWindow.h"

BBitmap* render_view(BView* view)
{
	return new BBitmap(view->Bounds().OffsetToCopy(0, 0), B_RGBA32);
}

BBitmap* render_window(BWindow* window)
{
	return new BBitmap(window->Bounds(), B_RGBA32);
}

status_t save_bitmap_png(const BBitmap*, const char*)
{
	return B_ERROR;
}
