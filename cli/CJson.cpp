#include "cli/CJson.h"

#include <cstdio>

size_t CJson::Utf8Length(const unsigned char* text)
{
	unsigned char lead = text[0];
	size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
		: (lead >> 3) == 0x1E ? 4 : 0;
	for (size_t i = 1; i < length; i++) {
		if ((text[i] >> 6) != 0x2)
			return 0;
	}
	unsigned int code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3
		? (lead & 0x0F) : (lead & 0x07);
	for (size_t i = 1; i < length; i++)
		code = code << 6 | (text[i] & 0x3F);
	// Overlong forms, surrogates and what lies beyond Unicode are not UTF-8.
	static const unsigned int LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
	if (length == 0 || code < LEAST[length] || (code >= 0xD800 && code <= 0xDFFF)
		|| code > 0x10FFFF)
		return 0;
	return length;
}

std::string CJson::Quote(const char* text)
{
	std::string quoted("\"");
	const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
	char escape[8];
	while (*at != '\0') {
		size_t length = Utf8Length(at);
		if (length == 0) {
			std::snprintf(escape, sizeof(escape), "\\udc%02x", *at);
			quoted += escape;
			at++;
			continue;
		}
		if (*at == '"' || *at == '\\') {
			quoted += '\\';
			quoted += char(*at);
		} else if (*at < 0x20) {
			std::snprintf(escape, sizeof(escape), "\\u%04x", *at);
			quoted += escape;
		} else
			quoted.append(reinterpret_cast<const char*>(at), length);
		at += length;
	}
	quoted += '"';
	return quoted;
}
