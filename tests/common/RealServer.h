#pragma once
// A real FTP server (pyftpdlib on Debian's own Python) serving a folder on
// 127.0.0.1, started and stopped by the test.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

class RealServer {
public:
	// Port 0 when the server could not be started.
	explicit RealServer(const std::string& root)
		: RealServer(TW_SOURCE_DIR "/tests/common/ftp_server.py", {root})
	{
	}

	// A server script of its own that prints its port on its first line.
	RealServer(const std::string& script, const std::vector<std::string>& arguments)
	{
		if (access(PYTHON, X_OK) != 0)
			return;
		int input[2];
		int output[2];
		if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
			return;
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, input[0], 0);
		posix_spawn_file_actions_adddup2(&actions, output[1], 1);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		std::vector<char*> argv = {const_cast<char*>(PYTHON), const_cast<char*>(script.c_str())};
		for (const std::string& argument : arguments)
			argv.push_back(const_cast<char*>(argument.c_str()));
		argv.push_back(nullptr);
		if (posix_spawn(&mPid, PYTHON, &actions, nullptr, argv.data(), environ) != 0)
			mPid = -1;
		posix_spawn_file_actions_destroy(&actions);
		close(input[0]);
		close(output[1]);
		mInput = input[1];
		FILE* reply = fdopen(output[0], "r");
		if (reply != nullptr && fscanf(reply, "%d", &mPort) != 1)
			mPort = 0;
		if (reply != nullptr)
			fclose(reply);
	}

	~RealServer()
	{
		if (mInput >= 0)
			close(mInput);
		if (mPid > 0) {
			kill(mPid, SIGTERM);
			waitpid(mPid, nullptr, 0);
		}
	}

	int Port() const { return mPort; }
	std::string Host() const { return "127.0.0.1:" + std::to_string(mPort); }

private:
	static constexpr const char* PYTHON = "/usr/bin/python3";
	pid_t mPid = -1;
	int mInput = -1;
	int mPort = 0;
};
