#pragma once
// A bare Qt application object, for tests that need Qt's event machinery but
// not the program's own application object: made on first need and kept
// until the test program ends.
#include <string>

template <class TQtApplication>
void MakeBareQtApplication(const char* name)
{
	if (TQtApplication::instance() != nullptr)
		return;
	// Qt keeps argc and argv for the whole life of the object.
	static int argc = 1;
	static std::string program = name;
	static char* argv[] = {program.data(), nullptr};
	new TQtApplication(argc, argv);
}
