#!/bin/sh
# Runs a command on an X server of its own (Xvfb on a free display, which it
# names on -displayfd), and ends the server with it.
# Usage: on_x_server.sh COMMAND [ARG...]
set -u
fifo=$(mktemp -u) || exit 1
mkfifo "$fifo" || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
server=$!
read -r display <"$fifo"
rm -f "$fifo"
if [ -z "$display" ]; then
	echo "on_x_server.sh: Xvfb did not start" >&2
	exit 1
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
status=$?
kill "$server"
wait "$server" 2>/dev/null
exit $status
