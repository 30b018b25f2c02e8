/*
 * Translates colours, rectangles, points, text, paths and input state between the program's types
 * and Qt's, in inline functions that keep no state. Rectangles need the most care: a BRect names
 * its last column and row while a QRectF holds a width and height, so area adds one and pixels
 * builds on it. Text that is not UTF-8 stays legible byte by byte.
 */
#pragma once
// Conversions between our types and Qt's.
#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringDecoder>
#include <QUrl>
#include <cstring>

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
	// Fractional edges grow outward to whole pixels: left 0.5 and right 9.5 make an area from 0.5
	// to 10.5, which covers pixels 0 to 10.
	return area(r).toAlignedRect();
}
inline BRect rect(const QRect& r)
{
	// QRect::right() and bottom() already name the last pixel, so both sides are inclusive here
	// and nothing is added.
	return BRect(r.left(), r.top(), r.right(), r.bottom());
}
inline QPointF point(BPoint p) { return QPointF(p.x, p.y); }
inline BPoint point(QPointF p) { return BPoint(static_cast<float>(p.x()), static_cast<float>(p.y())); }
// Text from bytes that should be UTF-8. A byte that is not (a file name
// from another locale) shows as \xE9, never as a replacement character
// that hides which byte it was.
inline QString text(const char* s, qsizetype length)
{
	QStringDecoder whole(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
	QString decoded = whole.decode(QByteArrayView(s, length));
	if (!whole.hasError())
		return decoded;
	QString shown;
	for (qsizetype i = 0; i < length;) {
		const auto lead = static_cast<unsigned char>(s[i]);
		// 0xC3 announces two bytes and 0xE9 three; a continuation byte such as 0x80 cannot lead,
		// gives 0 and goes straight to the escape.
		const qsizetype size = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2
			: (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
		if (size > 0 && i + size <= length) {
			QStringDecoder one(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
			const QString character = one.decode(QByteArrayView(s + i, size));
			if (!one.hasError()) {
				shown += character;
				i += size;
				continue;
			}
		}
		// Only one byte is used up, so the bytes after a bad lead get their own try.
		shown += QStringLiteral("\\x") + QString::number(lead, 16).toUpper().rightJustified(2, u'0');
		i++;
	}
	return shown;
}
inline QString text(const char* s) { return s != nullptr ? text(s, qsizetype(strlen(s))) : QString(); }
// The file: URL of a path, whatever its bytes.
inline QUrl file_url(const char* path)
{
	// Encoding the raw bytes avoids a detour through text: a byte 0xE9 becomes %E9, and the
	// slashes stay as separators.
	return QUrl::fromEncoded("file://" + QByteArray(path).toPercentEncoding("/"));
}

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
