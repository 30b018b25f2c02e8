/*
 * Paints a view's or window's native widget into an offscreen image and hands it back as a bitmap,
 * and writes bitmaps to PNG files. Both render functions pass through Render, which gives null
 * when the widget or window is null.
 */
#include "platform/interface/ViewRender.h"

#include <QImage>
#include <QWidget>

#include "platform/interface/BView.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/BitmapPrivate.h"

static BBitmap* Render(QWidget* widget, BWindow* window)
{
	if (widget == nullptr || window == nullptr)
		return nullptr;
	window->Lock();
	QImage image(widget->size(), QImage::Format_ARGB32);
	// A new QImage has undefined contents, so it is cleared before painting; places no widget
	// paints stay transparent.
	image.fill(Qt::transparent);
	widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
	window->Unlock();
	return bitmap_private::from_image(image);
}

BBitmap* render_view(BView* view)
{
	return view != nullptr ? Render(view->NativeWidget(), view->Window()) : nullptr;
}

BBitmap* render_window(BWindow* window)
{
	return window != nullptr ? Render(window->NativeWidget(), window) : nullptr;
}

// Null arguments and unusable bitmaps give B_BAD_VALUE before the file is touched; a failed write
// gives B_ERROR.
status_t save_bitmap_png(const BBitmap* bitmap, const char* path)
{
	if (bitmap == nullptr || bitmap->InitCheck() != B_OK || path == nullptr)
		return B_BAD_VALUE;
	return bitmap_private::to_image(bitmap).save(QString::fromUtf8(path), "PNG") ? B_OK : B_ERROR;
}
