#include <csignal>

#include "app/CApplication.h"
#include "cli/CCommandLine.h"
#include "platform/app/BApplication.h"

int main(int argc, char** argv)
{
	// A peer that goes away while we write to its socket (the running
	// Typewarden a second start hands over to, an FTP server) must give a
	// failed write, not end the program.
	signal(SIGPIPE, SIG_IGN);
	if (CCommandLine::IsCommand(argc, argv))
		return CCommandLine::Run(argc, argv);
	set_app_arguments(argc, argv);
	GApp = new CApplication();
	GApp->Run();
	delete GApp;
	GApp = nullptr;
	return 0;
}
