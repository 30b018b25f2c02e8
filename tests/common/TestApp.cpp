/*
 * Gives the GUI tests one application object, made on the first call to test_app(), and turns the
 * event loop for them by hand. Both run_until() and picture_of() process Qt's events and then
 * drain the GUI queue, so that work waiting in either gets its turn.
 */
#include "tests/common/TestApp.h"

#include <stdlib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <string>

#include "platform/app/GuiQueue.h"
#include "platform/interface/ViewRender.h"

BApplication* test_app()
{
	static BApplication* sApp = [] {
		// Processes a test starts share its folder (and so its instance).
		static std::string home = [] {
			if (const char* shared = getenv("TW_TEST_HOME"))
				return std::string(shared);
			char pattern[] = "/tmp/tw-gui-test-XXXXXX";
			const char* made = mkdtemp(pattern);
			std::string folder = made != nullptr ? made : "/tmp";
			setenv("TW_TEST_HOME", folder.c_str(), 1);
			return folder;
		}();
		// Both variables are set before the application is made, so that what it looks up through
		// them already lies in the test's folder.
		setenv("HOME", home.c_str(), 1);
		setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
		return new BApplication("application/x-vnd.typewarden-gui-test");
	}();
	return sApp;
}

bool run_until(const std::function<bool()>& done, int milliseconds)
{
	QElapsedTimer timer;
	timer.start();
	while (!done() && timer.elapsed() < milliseconds) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		gui_queue::drain();
		QThread::msleep(1);
	}
	return done();
}

void run_for(int milliseconds)
{
	run_until([] { return false; }, milliseconds);
}

BBitmap* picture_of(BView* view)
{
	QCoreApplication::processEvents();
	gui_queue::drain();
	return render_view(view);
}
