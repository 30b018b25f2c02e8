#pragma once
// Text for URLs: every byte outside the characters that stand for
// themselves becomes %XX, so what a URL carries (an address, a path that is
// not UTF-8) arrives byte for byte and cannot add parts of its own.
#include "platform/support/BString.h"

namespace CUrlText {

// The text with every byte not in plain percent-escaped.
BString Escaped(const char* text, const char* plain);
// The file: URL of an absolute path, whatever its bytes.
BString FileUrl(const char* path);

}
