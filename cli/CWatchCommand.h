#pragma once
// "typewarden watch [options] [PATH...]": the live guard. Judges every file
// below the folders as it is written, retyped or moved in, with the checks
// and options of "check", until stopped.
#include <string>
#include <vector>

class CWatchCommand {
public:
	static int Run(const std::vector<std::string>& arguments);
};
