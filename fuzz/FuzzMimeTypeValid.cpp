// BMimeType::IsValid against the rule written out plainly: a top-level name,
// optionally "/" and a subtype name; each name starts with a letter or digit,
// goes on with letters, digits and "!#$&-^_.+", and is at most 127 bytes; the
// whole type fits the 240-byte type buffer with its NUL.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/storage/BMimeType.h"

namespace {

bool Alnum(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool NameByte(char c)
{
	return Alnum(c) || std::string("!#$&-^_.+").find(c) != std::string::npos;
}

bool ValidName(const std::string& name)
{
	if (name.empty() || name.size() > 127 || !Alnum(name[0]))
		return false;
	for (char c : name) {
		if (!NameByte(c))
			return false;
	}
	return true;
}

bool ValidType(const std::string& type)
{
	const size_t slash = type.find('/');
	if (slash == std::string::npos)
		return ValidName(type);
	return ValidName(type.substr(0, slash)) && ValidName(type.substr(slash + 1))
		&& type.size() < 240;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string type(reinterpret_cast<const char*>(data), size);
	// A C string ends at its first NUL.
	const std::string text = type.substr(0, type.find('\0'));
	if (BMimeType::IsValid(text.c_str()) != ValidType(text))
		abort();
	BMimeType mime(text.c_str());
	if (mime.IsValid() != ValidType(text))
		abort();
	return 0;
}
