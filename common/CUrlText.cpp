/*
 * Builds URL text byte by byte; FileUrl hands its path to Escaped.
 */
#include "common/CUrlText.h"

#include <cstring>

namespace CUrlText {

BString Escaped(const char* text, const char* plain)
{
	static const char* const HEX = "0123456789ABCDEF";
	BString escaped;
	for (const char* c = text; *c != '\0'; c++) {
		// Unsigned, so that byte 0xE9 gives the indexes 14 and 9 below and not negative ones.
		const unsigned char byte = static_cast<unsigned char>(*c);
		if (std::strchr(plain, byte) != nullptr)
			escaped << *c;
		else
			escaped << '%' << HEX[byte >> 4] << HEX[byte & 15];
	}
	return escaped;
}

BString FileUrl(const char* path)
{
	BString url("file://");
	url << Escaped(path, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/");
	return url;
}

}
