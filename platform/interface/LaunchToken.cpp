#include "platform/interface/LaunchToken.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
	xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
		xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
	const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
	free(reply);
	return atom;
}

// The launch's time, which the window manager weighs against the user's last
// input before it lets a window take the focus: "..._TIME<n>" in the id.
uint32_t StartupTime(const QByteArray& id)
{
	const int at = id.lastIndexOf("_TIME");
	bool ok = false;
	const uint32_t time = at < 0 ? 0 : id.mid(at + 5).toUInt(&ok);
	return ok ? time : XCB_CURRENT_TIME;
}

// X11: the startup notification of the launch ends ("remove"), and the window
// asks for the focus with the launch's time (freedesktop.org's startup
// notification and window manager specifications).
void UseStartupId(QWidget* widget, const QByteArray& id)
{
	auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
	xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
	if (connection == nullptr)
		return;
	const xcb_window_t window = static_cast<xcb_window_t>(widget->winId());
	xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection,
		xcb_get_geometry(connection, window), nullptr);
	if (geometry == nullptr)
		return;
	const xcb_window_t root = geometry->root;
	free(geometry);

	const QByteArray message = "remove: ID=" + id + '\0';
	const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
	const xcb_atom_t more = Atom(connection, "_NET_STARTUP_INFO");
	for (qsizetype at = 0; at < message.size(); at += 20) {
		xcb_client_message_event_t part = {};
		part.response_type = XCB_CLIENT_MESSAGE;
		part.format = 8;
		part.window = window;
		part.type = at == 0 ? begin : more;
		memcpy(part.data.data8, message.constData() + at, std::min<qsizetype>(20, message.size() - at));
		xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
			reinterpret_cast<const char*>(&part));
	}
	xcb_client_message_event_t focus = {};
	focus.response_type = XCB_CLIENT_MESSAGE;
	focus.format = 32;
	focus.window = window;
	focus.type = Atom(connection, "_NET_ACTIVE_WINDOW");
	focus.data.data32[0] = 1;  // asked for by an application
	focus.data.data32[1] = StartupTime(id);
	xcb_send_event(connection, 0, root,
		XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
		reinterpret_cast<const char*>(&focus));
	xcb_flush(connection);
}

}

namespace launch_token {

QByteArray take_from_environment()
{
	QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
	if (token.isEmpty())
		token = qgetenv("DESKTOP_STARTUP_ID");
	return is_valid(token) ? token : QByteArray();
}

bool is_valid(const QByteArray& token)
{
	return !token.isEmpty() && token.size() <= 256
		&& std::all_of(token.begin(), token.end(),
			[](char c) { return c > ' ' && c <= '~' && c != '"' && c != '\\'; });
}

void activate(QWidget* widget, const QByteArray& token)
{
	const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
	// Qt's Wayland shell takes the token from here for the next activation.
	if (wayland && !token.isEmpty())
		qputenv("XDG_ACTIVATION_TOKEN", token);
	widget->raise();
	widget->activateWindow();
	if (!wayland && !token.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb"))
		UseStartupId(widget, token);
}

}
