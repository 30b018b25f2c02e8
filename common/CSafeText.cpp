#include "common/CSafeText.h"

#include <cstdio>

namespace {

// The bytes at text that Shown turns into \xNN, 0 when the character there
// stands for itself; *length is the character's length in bytes.
size_t Escaped(const unsigned char* text, CSafeText::TFor where, size_t* length)
{
	const unsigned char lead = text[0];
	if (lead < 0x20 || lead == 0x7F) {
		*length = 1;
		return 1;
	}
	if (lead < 0x80) {
		*length = 1;
		return 0;
	}
	if (where == CSafeText::FOR_WINDOW) {
		*length = 1;
		return 0;
	}
	*length = CSafeText::Utf8Length(text);
	if (*length == 0) {
		*length = 1;
		return 1;
	}
	// U+0080 to U+009F: C2 80 to C2 9F.
	return where == CSafeText::FOR_TERMINAL && lead == 0xC2 && text[1] < 0xA0 ? *length : 0;
}

}

size_t CSafeText::Utf8Length(const unsigned char* text)
{
	const unsigned char lead = text[0];
	const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
		: (lead >> 3) == 0x1E ? 4 : 0;
	for (size_t i = 1; i < length; i++) {
		if ((text[i] >> 6) != 0x2)
			return 0;
	}
	unsigned int code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3
		? (lead & 0x0F) : (lead & 0x07);
	for (size_t i = 1; i < length; i++)
		code = code << 6 | (text[i] & 0x3F);
	static const unsigned int LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
	if (length == 0 || code < LEAST[length] || (code >= 0xD800 && code <= 0xDFFF)
		|| code > 0x10FFFF)
		return 0;
	return length;
}

bool CSafeText::NeedsEscaping(const char* text, TFor where)
{
	const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
	size_t length;
	for (; *at != '\0'; at += length) {
		if (Escaped(at, where, &length) > 0 || (*at == '\\' && where == FOR_TERMINAL))
			return true;
	}
	return false;
}

std::string CSafeText::Shown(const char* text, TFor where)
{
	std::string shown;
	const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
	size_t length;
	char escape[8];
	for (; *at != '\0'; at += length) {
		const size_t escaped = Escaped(at, where, &length);
		for (size_t i = 0; i < escaped; i++) {
			std::snprintf(escape, sizeof(escape), "\\x%02X", at[i]);
			shown += escape;
		}
		// On a terminal a backslash is doubled, so "\x1B" in a name reads
		// apart from an escaped byte.
		if (escaped == 0 && *at == '\\' && where == CSafeText::FOR_TERMINAL)
			shown += '\\';
		if (escaped == 0)
			shown.append(reinterpret_cast<const char*>(at), length);
	}
	return shown;
}
