// Drags of messages out of views.
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/app/BMessage.h"
#include "platform/app/GuiQueue.h"
#include "platform/interface/BBitmap.h"
#include "platform/interface/BView.h"
#include "platform/interface/BitmapPrivate.h"
#include "platform/interface/DragPrivate.h"
#include "platform/interface/ViewRender.h"

namespace {

// The record of the latest drag, overwritten by each start that has a message. It has no lock of
// its own.
int32 GDragCount = 0;
BMessage GLastDrag;
BRect GLastImageBounds;
BPoint GLastOffset;

}

namespace drag_private {

void start(BView* view, const BMessage* message, BBitmap* image, BPoint offset)
{
	// Owns the image from the first line, so every return frees it.
	std::unique_ptr<BBitmap> owned(image);
	if (message == nullptr)
		return;
	// Recorded before the source is checked, so a drag that never reaches Qt still counts.
	GDragCount++;
	GLastDrag = *message;
	GLastImageBounds = image != nullptr ? image->Bounds() : BRect();
	GLastOffset = offset;
	QWidget* source = view != nullptr ? view->NativeWidget() : nullptr;
	if (source == nullptr || QGuiApplication::platformName() == QLatin1String("offscreen"))
		return;
	// The picture and the message are copied because the posted function runs after start has
	// returned, when the image is already freed.
	QPixmap picture = image != nullptr ? QPixmap::fromImage(bitmap_private::to_image(image)) : QPixmap();
	BMessage carried(*message);
	// Becomes null if the widget is destroyed before the posted function runs.
	QPointer<QWidget> from(source);
	// The drag has a loop of its own: it starts once the hook has returned.
	gui_queue::post([from, picture, carried, offset]() mutable {
		if (from.isNull())
			return;
		auto* data = new QMimeData;
		QByteArray flat(carried.FlattenedSize(), '\0');
		if (carried.Flatten(flat.data(), flat.size()) == B_OK)
			data->setData(QStringLiteral("application/x-vnd.Be-message"), flat);
		// Not deleted here: Qt disposes of the drag object after exec, and the drag owns its data.
		auto* drag = new QDrag(from.data());
		drag->setMimeData(data);
		if (!picture.isNull()) {
			drag->setPixmap(picture);
			drag->setHotSpot(QPoint(static_cast<int>(offset.x), static_cast<int>(offset.y)));
		}
		drag->exec(Qt::CopyAction | Qt::MoveAction);
	});
}

}

int32 drag_count()
{
	return GDragCount;
}

const BMessage* last_drag_message()
{
	// Null until the first drag; afterwards the same object each time, whose contents the next
	// drag replaces.
	return GDragCount > 0 ? &GLastDrag : nullptr;
}

BRect last_drag_image_bounds()
{
	return GLastImageBounds;
}

BPoint last_drag_offset()
{
	return GLastOffset;
}
