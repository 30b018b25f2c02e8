#pragma once
// The token a launcher gives a start so that its window may take the focus:
// XDG_ACTIVATION_TOKEN (Wayland's xdg-activation) or DESKTOP_STARTUP_ID (X11's
// startup notification). A second start hands it to the running program,
// whose window uses it to come to the front.
#include <QByteArray>

class QWidget;

namespace launch_token {

// This start's token, read from the environment before Qt takes it; "" for
// none.
QByteArray take_from_environment();
// Whether a token received from another process is one to pass on: 1 to 256
// printable characters without blanks, quotes or backslashes.
bool is_valid(const QByteArray& token);
// Raises and activates the widget's window with the token (none when empty).
void activate(QWidget* widget, const QByteArray& token);

}
