#pragma once
// JSON text for the commands' output.
#include <string>

class CJson {
public:
	// text as a JSON string with its quotes, null for none. Bytes that are not UTF-8 (a
	// file name may hold any) become "\udcXX", as Python's surrogateescape
	// reads them, so the name's bytes can be had back.
	static std::string Quote(const char* text);
};
