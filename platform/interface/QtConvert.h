#pragma once
// Conversions between our types and Qt's.
#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include "platform/interface/InterfaceDefs.h"
#include "platform/support/BPoint.h"
#include "platform/support/BRect.h"
#include "platform/support/rgb_color.h"

namespace qt_convert {

inline QColor color(rgb_color c) { return QColor(c.red, c.green, c.blue, c.alpha); }
inline QColor opaque(rgb_color c) { return QColor(c.red, c.green, c.blue); }
inline rgb_color color(const QColor& c)
{
	return make_color(c.red(), c.green(), c.blue(), c.alpha());
}
// The pixels an inclusive rectangle covers.
inline QRectF area(const BRect& r)
{
	return QRectF(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
}
inline QRect pixels(const BRect& r)
{
	return area(r).toAlignedRect();
}
inline BRect rect(const QRect& r)
{
	return BRect(r.left(), r.top(), r.right(), r.bottom());
}
inline QPointF point(BPoint p) { return QPointF(p.x, p.y); }
inline BPoint point(QPointF p) { return BPoint(static_cast<float>(p.x()), static_cast<float>(p.y())); }
inline QString text(const char* s) { return QString::fromUtf8(s != nullptr ? s : ""); }
inline QString text(const char* s, int32 length) { return QString::fromUtf8(s, length); }

inline uint32 modifiers(Qt::KeyboardModifiers held)
{
	uint32 result = 0;
	if (held & Qt::ShiftModifier)
		result |= B_SHIFT_KEY;
	if (held & Qt::ControlModifier)
		result |= B_COMMAND_KEY;
	if (held & Qt::AltModifier)
		result |= B_OPTION_KEY;
	if (held & Qt::MetaModifier)
		result |= B_CONTROL_KEY;
	return result;
}

inline uint32 buttons(Qt::MouseButtons held)
{
	uint32 result = 0;
	if (held & Qt::LeftButton)
		result |= B_PRIMARY_MOUSE_BUTTON;
	if (held & Qt::RightButton)
		result |= B_SECONDARY_MOUSE_BUTTON;
	if (held & Qt::MiddleButton)
		result |= B_TERTIARY_MOUSE_BUTTON;
	return result;
}

}
