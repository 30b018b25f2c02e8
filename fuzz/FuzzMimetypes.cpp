// The "mimetypes" reader on any file, then IsInvalid against the rule written
// out plainly over what was read: every entry's names pass the syntax test,
// subtypes stay in descending byte order, and the check agrees with the rule
// for types made from the entries and from the input itself, in both modes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/BMimeType.h"
#include "registry/CMediaType.h"
#include "registry/CMediaTypeList.h"

namespace {

// Changes only the ASCII letters A to Z, whatever the locale; every other byte stays as it is.
std::string Lower(const std::string& text)
{
	std::string lower = text;
	for (char& c : lower) {
		if (c >= 'A' && c <= 'Z')
			c = static_cast<char>(c - 'A' + 'a');
	}
	return lower;
}

// 0 registered, 1 subtype unknown, 2 not well formed, 3 top-level unknown.
int Rule(const CMediaTypeList& list, const std::string& type, bool caseSensitive)
{
	const std::string s = caseSensitive ? type : Lower(type);
	// Syntax is judged before any lookup, so a malformed type gives 2 even when its top-level name
	// is also unknown.
	if (!BMimeType::IsValid(s.c_str()))
		return 2;
	for (long i = 0; list.MediaTypeListAt(i) != nullptr; i++) {
		const CMediaType* entry = list.MediaTypeListAt(i);
		const std::string name = entry->MediaType(caseSensitive);
		// Entry names carry their slash, so a bare "text" is registered when an entry is named
		// "text/".
		if (s + "/" == name)
			return 0;
		// The slash is part of the compared prefix, so "textile/a" does not fall under "text/".
		if (s.compare(0, name.size(), name) != 0)
			continue;
		const std::string rest = s.substr(name.size());
		// An "x-" subtype passes without being listed. In case-sensitive mode "X-" gets no such
		// pass and has to be in the list.
		if (rest.compare(0, 2, "x-") == 0)
			return 0;
		for (long sub = 0; entry->SubTypeAt(sub, caseSensitive) != nullptr; sub++) {
			if (rest == entry->SubTypeAt(sub, caseSensitive))
				return 0;
		}
		// The first entry with a matching name decides; later entries are not consulted.
		return 1;
	}
	return 3;
}

void CheckEntries(const CMediaTypeList& list)
{
	for (long i = 0; list.MediaTypeListAt(i) != nullptr; i++) {
		const CMediaType* entry = list.MediaTypeListAt(i);
		std::string name = entry->MediaType(true);
		if (name.empty() || name.back() != '/' || entry->MediaTypeLen() != long(name.size()))
			abort();
		// The syntax test gets the bare name, since "text/" would count as a type with an empty
		// subtype.
		name.pop_back();
		if (!BMimeType::IsValid(name.c_str()) || entry->Date() == nullptr)
			abort();
		const char* previous = nullptr;
		for (long sub = 0; entry->SubTypeAt(sub, true) != nullptr; sub++) {
			const char* text = entry->SubTypeAt(sub, true);
			if (!BMimeType::IsValid(text) || entry->SubDateAt(sub) == nullptr)
				abort();
			// Only a rising pair fails; equal neighbours pass, so duplicates are allowed.
			if (previous != nullptr && strcmp(previous, text) < 0)
				abort();
			previous = text;
		}
	}
}

// Types from the entries come first and count towards the 64 that limit the input's lines: five
// entries with four subtypes each give 5 * (4 + 4 * 2) = 60, leaving room for four lines.
std::vector<std::string> Candidates(const CMediaTypeList& list, const std::string& input)
{
	std::vector<std::string> types;
	for (long i = 0; list.MediaTypeListAt(i) != nullptr && i < 8; i++) {
		const CMediaType* entry = list.MediaTypeListAt(i);
		const std::string name = entry->MediaType(true);
		types.push_back(name.substr(0, name.size() - 1));
		types.push_back(name + "x-mine");
		types.push_back(name + "X-mine");
		types.push_back(name + "unknown");
		for (long sub = 0; entry->SubTypeAt(sub, true) != nullptr && sub < 4; sub++) {
			types.push_back(name + entry->SubTypeAt(sub, true));
			std::string upper = name + entry->SubTypeAt(sub, true);
			for (char& c : upper)
				c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
			types.push_back(upper);
		}
	}
	size_t start = 0;
	while (start < input.size() && types.size() < 64) {
		size_t end = input.find('\n', start);
		if (end == std::string::npos)
			end = input.size();
		types.push_back(input.substr(start, end - start));
		start = end + 1;
	}
	return types;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// The process id keeps fuzzers running side by side from overwriting each other's file.
	static const std::string path = (std::filesystem::temp_directory_path()
		/ ("tw-fuzz-mimetypes." + std::to_string(getpid()))).string();
	FILE* file = fopen(path.c_str(), "wb");
	if (file == nullptr)
		return 0;
	fwrite(data, 1, size, file);
	fclose(file);
	CMediaTypeList list;
	if (!list.LoadFile(path.c_str()))
		abort();
	// Must precede Candidates, which cuts the last byte off each name and so needs it non-empty
	// and ending in a slash.
	CheckEntries(list);
	const std::string input(reinterpret_cast<const char*>(data), size);
	for (const std::string& type : Candidates(list, input)) {
		// IsInvalid sees a C string, so Rule must get the same text, cut at the first NUL.
		const std::string text = type.substr(0, type.find('\0'));
		for (const bool caseSensitive : {false, true}) {
			if (list.IsInvalid(text.c_str(), caseSensitive) != Rule(list, text, caseSensitive))
				abort();
		}
	}
	return 0;
}
