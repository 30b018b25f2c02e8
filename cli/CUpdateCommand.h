#pragma once
// "typewarden update": the registered types page's update from IANA, with the
// same worker, its counts or its failure on standard output.
#include <string>
#include <vector>

class CUpdateCommand {
public:
	static int Run(const std::vector<std::string>& arguments);
};
