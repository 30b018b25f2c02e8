#pragma once
// What "check" and "watch" both take: which checks run and what they may
// write, the output's format, the threads that walk, and the folders.
#include <string>
#include <vector>

#include "platform/storage/BEntry.h"
#include "scan/CScanOptions.h"
#include "scan/CScanRun.h"

class CScan;
class CommandLine;

struct CCheckOptions {
	// formatHelp: what --format's two forms are for this command.
	static void Declare(CommandLine* line, const char* formatHelp);
	// Reads the options, and as folders the given paths (the PATH arguments,
	// or what the command takes instead) and those of --all-volumes:
	// EXIT_OK, or the exit code of the usage error it told of. No folder at
	// all is the command's to refuse.
	int Read(const std::string& command, const CommandLine& line,
		const std::vector<std::string>& paths);
	// The conversion page's rules (its file, else the preset), when
	// converting; none otherwise.
	CScanRun::TRules Rules() const;
	// The same, added to a scan.
	void AddRules(CScan* scan) const;

	// Whether a PATH may be a file (check) or must be a folder (watch).
	bool takesFiles = false;
	CScanOptions scan;
	bool json = false;
	std::vector<BEntry> folders;
};
