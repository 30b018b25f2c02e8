// The registry tests run inside the program's application object, which reads
// the compiled-in resources and owns the main settings store; the settings
// folder is a temporary one.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>

#include "app/CApplication.h"

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	// Also when the test runner lists the tests, outside the test environment.
	setenv("QT_QPA_PLATFORM", "offscreen", 0);
	QTemporaryDir home;
	setenv("HOME", home.path().toLocal8Bit().constData(), 1);
	setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
	CApplication application;
	GApp = &application;
	const int result = RUN_ALL_TESTS();
	GApp = nullptr;
	return result;
}
