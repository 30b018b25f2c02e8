#pragma once
// The program's application object for a benchmark that runs the program in
// its own process: offscreen unless another platform is asked for, with a
// home, settings and runtime folder of its own, so that neither the user's
// settings nor a running Typewarden (the single-launch hand-over) come into
// the figures. Makes GApp; it and the folder go with the object.
#include <QTemporaryDir>

class CBenchApp {
public:
	CBenchApp();
	~CBenchApp();

	CBenchApp(const CBenchApp&) = delete;
	CBenchApp& operator=(const CBenchApp&) = delete;

private:
	QTemporaryDir mHome;
};
