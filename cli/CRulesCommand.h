#pragma once
// "typewarden rules list | add FROM TO | remove FROM [TO]": the conversion
// rules the "Auto-Conversion" page keeps.
#include <string>
#include <vector>

class CRulesCommand {
public:
	static int Run(const std::vector<std::string>& arguments);
};
