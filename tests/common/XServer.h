#pragma once
// A real X server (Xvfb) on a display of its own for as long as the object
// lives.
#include <string>

#include "tests/common/ChildProcess.h"

namespace {

class XServer {
public:
	bool Start()
	{
		// -displayfd 1: the server picks a free display and names it on
		// standard output. -noreset: it stays up when its last client leaves,
		// so a program started right after another ended finds it.
		if (!mServer.Start("Xvfb", {"-displayfd", "1", "-screen", "0", "800x600x24",
				"-nolisten", "tcp", "-noreset"}))
			return false;
		const std::string line = mServer.FirstLine(10000);
		if (line.empty())
			return false;
		mDisplay = ":" + line;
		return true;
	}

	~XServer()
	{
		mServer.Terminate();
		mServer.Wait(3000);
	}

	const std::string& Display() const { return mDisplay; }

private:
	ChildProcess mServer;
	std::string mDisplay;
};

}
