#pragma once
// Text of types and names made safe to show. A stored type or a file name
// may hold any byte but NUL: a control character written raw to a terminal
// moves the cursor, changes the title or worse, and drawn in a window it is
// invisible, so "image/png\n" would look like the legal "image/png". What
// cannot be shown as itself becomes \xNN, as a byte that is not UTF-8 already
// does in the window.
#include <cstddef>
#include <string>

namespace CSafeText {

enum TFor {
	// The window: C0 controls and DEL; the drawing shows bytes that are not
	// UTF-8 itself.
	FOR_WINDOW,
	// A copy for other programs (the clipboard): as the window shows it, the
	// bytes that are not UTF-8 as \xNN too, so the copy is valid UTF-8.
	FOR_COPY,
	// A terminal: C0 controls, DEL, the C1 controls (U+0080 to U+009F, which
	// terminals may act on) and every byte that is not UTF-8; a backslash is
	// doubled.
	FOR_TERMINAL
};

// The length of the UTF-8 sequence at text, 0 when it is not one (overlong
// forms, surrogates and what lies beyond Unicode included).
size_t Utf8Length(const unsigned char* text);
// The text as it may be shown.
std::string Shown(const char* text, TFor where);
// Whether Shown would change it.
bool NeedsEscaping(const char* text, TFor where);

}
