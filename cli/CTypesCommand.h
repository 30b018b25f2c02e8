#pragma once
// "typewarden types": the registered type list in use, with the dates.
#include <string>
#include <vector>

class CTypesCommand {
public:
	static int Run(const std::vector<std::string>& arguments);
};
