/*
 * Builds the quoted string in one pass, taking a whole UTF-8 character at each step or, where none
 * begins, a single byte as an escape.
 */
#include "cli/CJson.h"

#include <cstdio>

#include "common/CSafeText.h"

std::string CJson::Quote(const char* text)
{
	if (text == nullptr)
		return "null";
	std::string quoted("\"");
	const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
	char escape[8];
	while (*at != '\0') {
		size_t length = CSafeText::Utf8Length(at);
		if (length == 0) {
			std::snprintf(escape, sizeof(escape), "\\udc%02x", *at);
			quoted += escape;
			at++;
			continue;
		}
		if (*at == '"' || *at == '\\') {
			quoted += '\\';
			quoted += char(*at);
		} else if (*at < 0x20 || *at == 0x7F) {
			std::snprintf(escape, sizeof(escape), "\\u%04x", *at);
			quoted += escape;
		} else
			quoted.append(reinterpret_cast<const char*>(at), length);
		at += length;
	}
	quoted += '"';
	return quoted;
}
