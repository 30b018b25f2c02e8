#include "registry/CTypeValue.h"

#include <strings.h>

#include <cstring>

#include "platform/storage/BMimeType.h"

namespace {

bool IsBlank(char c)
{
	return c == ' ' || c == '\t';
}

// RFC 9110's tchar.
bool IsTokenChar(unsigned char c)
{
	return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
		|| (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

const char* SkipBlanks(const char* at)
{
	while (IsBlank(*at))
		at++;
	return at;
}

const char* SkipToken(const char* at)
{
	while (IsTokenChar(static_cast<unsigned char>(*at)))
		at++;
	return at;
}

// After the quoted string that begins at at, or null when it is not one:
// qdtext is HTAB, SP, visible characters but '"' and '\' and obs-text; a
// quoted pair is '\' and HTAB, SP, a visible character or obs-text.
const char* SkipQuoted(const char* at, std::string* value)
{
	auto allowed = [](unsigned char c) { return c == '\t' || c == ' ' || (c >= 0x21 && c != 0x7F); };
	for (at++; *at != '"'; at++) {
		if (*at == '\\')
			at++;
		if (!allowed(static_cast<unsigned char>(*at)))
			return nullptr;
		if (value != nullptr)
			value->push_back(*at);
	}
	return at + 1;
}

// One parameter (name "=" value) at at; after it, or null when it is not one.
const char* SkipParameter(const char* at, std::string* name, std::string* value)
{
	const char* nameEnd = SkipToken(at);
	if (nameEnd == at || *nameEnd != '=')
		return nullptr;
	name->assign(at, size_t(nameEnd - at));
	const char* start = nameEnd + 1;
	value->clear();
	if (*start == '"')
		return SkipQuoted(start, value);
	const char* end = SkipToken(start);
	if (end == start)
		return nullptr;
	value->assign(start, size_t(end - start));
	return end;
}

// Walks the parameters, handing each to found; false when they are not well
// formed or found asked to stop.
template <typename TFound>
bool Walk(const char* at, TFound found)
{
	std::string name, value;
	at = SkipBlanks(at);
	if (*at != ';')
		return false;
	while (*at == ';') {
		at = SkipBlanks(at + 1);
		if (*at == ';' || *at == '\0')
			continue;
		at = SkipParameter(at, &name, &value);
		if (at == nullptr)
			return false;
		if (!found(name, value))
			return false;
		at = SkipBlanks(at);
	}
	// A header's value has no blanks at its end; a stored one may.
	return *at == '\0';
}

}

bool CTypeValue::Split(const char* value, std::string* type, std::string* parameters)
{
	const char* semicolon = std::strchr(value, ';');
	if (semicolon == nullptr)
		return false;
	const char* end = semicolon;
	while (end > value && IsBlank(end[-1]))
		end--;
	type->assign(value, size_t(end - value));
	parameters->assign(end);
	return true;
}

bool CTypeValue::WellFormed(const char* parameters)
{
	return Walk(parameters, [](const std::string&, const std::string&) { return true; });
}

bool CTypeValue::Parameter(const char* parameters, const char* name, std::string* value)
{
	bool had = false;
	Walk(parameters, [&](const std::string& key, const std::string& text) {
		if (strcasecmp(key.c_str(), name) != 0)
			return true;
		*value = text;
		had = true;
		return false;
	});
	return had;
}

bool CTypeValue::IsWholeType(const char* text)
{
	return std::strchr(text, '/') != nullptr && BMimeType::IsValid(text);
}

bool CTypeValue::IsValueForm(const char* text)
{
	std::string type, parameters;
	if (!Split(text, &type, &parameters))
		return IsWholeType(text);
	return IsWholeType(type.c_str()) && WellFormed(parameters.c_str());
}

bool CTypeValue::SameButCase(const char* one, const char* other)
{
	auto folded = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
	for (; *one != '\0' && folded(*one) == folded(*other); one++, other++) {
	}
	return folded(*one) == folded(*other);
}
