#pragma once
// A registered type list that holds exactly the given types, as the lines of
// the "mimetypes" format (without their ends), each top-level type once.
#include <map>
#include <set>
#include <string>
#include <vector>

inline std::vector<std::string> RegisteredListLines(const std::vector<std::string>& types)
{
	std::map<std::string, std::set<std::string>> tops;
	for (const std::string& type : types) {
		const size_t slash = type.find('/');
		if (slash != std::string::npos)
			tops[type.substr(0, slash)].insert(type.substr(slash + 1));
	}
	std::vector<std::string> lines;
	for (const auto& [top, subs] : tops) {
		lines.push_back("### " + top + "|2026-01-01");
		for (const std::string& sub : subs)
			lines.push_back(sub + "|2026-01-01");
	}
	return lines;
}

// The lines each ended by end: '\n' for the file, '\0' for a preset.
inline std::string JoinedLines(const std::vector<std::string>& lines, char end)
{
	std::string text;
	for (const std::string& line : lines)
		text += line + end;
	return text;
}
