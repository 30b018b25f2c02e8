#include "benchmarks/common/CBenchApp.h"

#include <cstdlib>

#include "app/CApplication.h"

// Home, settings and runtime folders are set before the application is made, which has to find
// them; the destructor deletes it before mHome goes.
CBenchApp::CBenchApp()
{
	setenv("HOME", mHome.path().toLocal8Bit().constData(), 1);
	setenv("XDG_CONFIG_HOME", mHome.filePath(".config").toLocal8Bit().constData(), 1);
	setenv("XDG_RUNTIME_DIR", mHome.path().toLocal8Bit().constData(), 1);
	setenv("QT_QPA_PLATFORM", "offscreen", 0);
	GApp = new CApplication();
}

CBenchApp::~CBenchApp()
{
	delete GApp;
	GApp = nullptr;
}
