#include "app/CApplication.h"

int main()
{
	GApp = new CApplication();
	GApp->Run();
	delete GApp;
	GApp = nullptr;
	return 0;
}
