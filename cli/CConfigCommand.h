#pragma once
// "typewarden config list | get KEY | set KEY VALUE | unset KEY": the main
// settings store, every key of the program (the window's too) with its type.
#include <string>
#include <vector>

class CConfigCommand {
public:
	static int Run(const std::vector<std::string>& arguments);
};
