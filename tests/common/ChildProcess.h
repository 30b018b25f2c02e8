#pragma once
// Another program started by a test. Spawned (posix_spawn), never forked: the
// tests run threads, and a fork of a threaded process may run nothing but an
// exec; under ThreadSanitizer it even takes the parent down.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class ChildProcess {
public:
	ChildProcess() = default;
	ChildProcess(const ChildProcess&) = delete;
	ChildProcess& operator=(const ChildProcess&) = delete;

	// Kills a child that still runs.
	~ChildProcess()
	{
		Kill();
		if (mOutput >= 0)
			close(mOutput);
	}

	// Sets (or, with a null value, removes) a variable of the child's
	// environment, which is the test's own otherwise.
	void SetEnv(const std::string& name, const char* value)
	{
		if (value != nullptr)
			mEnv[name] = value;
		else
			mEnv[name].reset();
	}

	// Standard error joins the captured standard output.
	void MergeErrors() { mMergeErrors = true; }

	// Starts the program (looked up in PATH) with its arguments; standard
	// output comes to the test when captured, else it goes to /dev/null, as
	// standard error does unless kept.
	bool Start(const std::string& program, std::vector<std::string> arguments,
		bool captureOutput = true, bool keepErrors = false)
	{
		std::vector<char*> argv;
		std::string name = program;
		argv.push_back(name.data());
		for (std::string& argument : arguments)
			argv.push_back(argument.data());
		argv.push_back(nullptr);
		std::vector<std::string> envText = Environment();
		std::vector<char*> envp;
		for (std::string& entry : envText)
			envp.push_back(entry.data());
		envp.push_back(nullptr);

		int pipeFds[2] = {-1, -1};
		if (captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0)
			return false;
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		if (captureOutput)
			posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
		else
			posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
		if (captureOutput && mMergeErrors)
			posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
		else if (!keepErrors)
			posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		const int spawned = posix_spawnp(&mPid, argv[0], &actions, nullptr, argv.data(),
			envp.data());
		posix_spawn_file_actions_destroy(&actions);
		if (captureOutput) {
			close(pipeFds[1]);
			mOutput = pipeFds[0];
		}
		if (spawned != 0)
			mPid = -1;
		return spawned == 0;
	}

	// Runs the program to its end; whether it exited with 0 within the time.
	bool Run(const std::string& program, std::vector<std::string> arguments,
		int milliseconds = 30000)
	{
		return Start(program, std::move(arguments)) && Wait(milliseconds) && ExitedWith(0);
	}

	// The same with nothing it writes kept: args is the program and its arguments.
	static bool RunQuietly(std::vector<std::string> args, int milliseconds = 30000)
	{
		ChildProcess child;
		const std::string program = args.front();
		args.erase(args.begin());
		return child.Start(program, std::move(args), false) && child.Wait(milliseconds)
			&& child.ExitedWith(0);
	}

	bool Running()
	{
		return mPid > 0 && !mEnded && !Reap(WNOHANG);
	}

	// Waits for the end; false when the child still runs after the time.
	bool Wait(int milliseconds)
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
		while (Running()) {
			if (std::chrono::steady_clock::now() >= end)
				return false;
			Drain(10);
		}
		return mPid > 0;
	}

	bool ExitedWith(int code) const
	{
		return mEnded && WIFEXITED(mStatus) && WEXITSTATUS(mStatus) == code;
	}

	void Terminate() { Signal(SIGTERM); }

	void Signal(int signal)
	{
		if (Running())
			kill(mPid, signal);
	}

	pid_t Pid() const { return mPid; }

	// Kills the child at once and waits for its end.
	void Kill()
	{
		if (Running()) {
			kill(mPid, SIGKILL);
			Reap(0);
		}
	}

	// Everything the child wrote so far (all of it once it has ended).
	std::string Output()
	{
		while (Drain(0)) {
		}
		return mText;
	}

	// The first line of its output, waiting for it up to the time; "" when
	// none came.
	std::string FirstLine(int milliseconds)
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
		while (mText.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
			if (!Drain(50) && !Running())
				break;
		}
		const size_t lineEnd = mText.find('\n');
		return lineEnd == std::string::npos ? "" : mText.substr(0, lineEnd);
	}

private:
	std::vector<std::string> Environment() const
	{
		std::vector<std::string> entries;
		for (char** entry = environ; *entry != nullptr; entry++) {
			const char* equals = strchr(*entry, '=');
			const std::string name(*entry, equals != nullptr ? equals - *entry : strlen(*entry));
			if (mEnv.count(name) == 0)
				entries.push_back(*entry);
		}
		for (const auto& [name, value] : mEnv) {
			if (value.has_value())
				entries.push_back(name + "=" + *value);
		}
		return entries;
	}

	bool Reap(int options)
	{
		if (waitpid(mPid, &mStatus, options) == mPid)
			mEnded = true;
		return mEnded;
	}

	// Reads what is there, waiting up to the time; whether anything came.
	bool Drain(int milliseconds)
	{
		if (mOutput < 0) {
			std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
			return false;
		}
		pollfd entry = {mOutput, POLLIN, 0};
		if (poll(&entry, 1, milliseconds) <= 0)
			return false;
		char block[4096];
		const ssize_t got = read(mOutput, block, sizeof(block));
		if (got <= 0) {
			close(mOutput);
			mOutput = -1;
			return false;
		}
		mText.append(block, static_cast<size_t>(got));
		return true;
	}

	pid_t mPid = -1;
	int mStatus = 0;
	bool mEnded = false;
	int mOutput = -1;
	bool mMergeErrors = false;
	std::string mText;
	std::map<std::string, std::optional<std::string>> mEnv;
};
