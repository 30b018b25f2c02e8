#include <csignal>

#include "app/CApplication.h"

int main()
{
	// A peer that goes away while we write to its socket (the running
	// Typewarden a second start hands over to, an FTP server) must give a
	// failed write, not end the program.
	signal(SIGPIPE, SIG_IGN);
	GApp = new CApplication();
	GApp->Run();
	delete GApp;
	GApp = nullptr;
	return 0;
}
