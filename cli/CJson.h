#pragma once
// JSON text for the commands' output.
#include <cstddef>
#include <string>

class CJson {
public:
	// text as a JSON string with its quotes. Bytes that are not UTF-8 (a
	// file name may hold any) become "\udcXX", as Python's surrogateescape
	// reads them, so the name's bytes can be had back.
	static std::string Quote(const char* text);
	// The length of the UTF-8 sequence at text, 0 when it is not one (also
	// an overlong form, a surrogate or what lies beyond Unicode).
	static size_t Utf8Length(const unsigned char* text);
};
