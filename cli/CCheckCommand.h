#pragma once
// "typewarden check [options] PATH...": the checker page's scan of folders
// or volumes, its findings as text or JSON on standard output.
#include <string>
#include <vector>

class CCheckCommand {
public:
	static int Run(const std::vector<std::string>& arguments);
};
