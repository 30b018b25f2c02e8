/*
 * Spawns a program, times it and collects its exit status. With a pipe, the output is read to its
 * end before the wait for the process, since a program that fills an unread pipe would block and
 * never exit.
 */
#include "benchmarks/scan/CProgramRun.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

double Since(Clock::time_point start)
{
	return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads the pipe to its end, noting the times of the first and last bytes.
void Drain(int fd, Clock::time_point start, CProgramRun::TResult* result)
{
	std::vector<char> buffer(1 << 20);
	for (;;) {
		ssize_t got = read(fd, buffer.data(), buffer.size());
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			return;
		result->lastByte = Since(start);
		// Only the first successful read finds bytes still 0; output that arrives in one read gets
		// equal times.
		if (result->bytes == 0)
			result->firstByte = result->lastByte;
		result->bytes += got;
	}
}

}  // namespace

CProgramRun::TResult CProgramRun::Run(std::vector<std::string> args, TOutput output)
{
	TResult result;
	// These pointers refer to the strings in args, which must stay unchanged until the spawn.
	std::vector<char*> argv;
	for (std::string& arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);
	int pipeFds[2] = {-1, -1};
	if (output == OUTPUT_PIPE && pipe2(pipeFds, O_CLOEXEC) != 0)
		return result;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (output == OUTPUT_PIPE)
		posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
	else
		posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t pid = -1;
	Clock::time_point start = Clock::now();
	int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (output == OUTPUT_PIPE) {
		// The parent's write end has to go first: while it is open, read never reports the end and
		// Drain would hang.
		close(pipeFds[1]);
		if (spawned == 0)
			Drain(pipeFds[0], start, &result);
		close(pipeFds[0]);
	}
	int status = 0;
	if (spawned != 0 || waitpid(pid, &status, 0) != pid)
		return result;
	result.seconds = Since(start);
	// A program killed by a signal leaves ran false and exitCode -1, though seconds is set.
	result.ran = WIFEXITED(status);
	result.exitCode = result.ran ? WEXITSTATUS(status) : -1;
	return result;
}
