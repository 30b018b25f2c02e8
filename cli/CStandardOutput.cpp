/*
 * Puts a stream of its own in the place of stdout, so that the errno of the first failed write is
 * kept until the command ends. After Take, output passes through WriteOut to the descriptor;
 * Finish flushes the rest and turns a failure into the exit code.
 */
#include "cli/CStandardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/CCommandLine.h"
#include "common/Constants.h"

namespace {

// The reason of the first write that failed; 0 while none did.
int GFailure = 0;

ssize_t WriteOut(void*, const char* data, size_t size)
{
	// A write may take only part of the data, so the loop goes on from put until all is out.
	size_t put = 0;
	while (put < size) {
		const ssize_t written = write(STDOUT_FILENO, data + put, size - put);
		if (written >= 0) {
			put += size_t(written);
			continue;
		}
		if (errno == EINTR)
			continue;
		if (GFailure == 0)
			GFailure = errno;
		return put > 0 ? ssize_t(put) : -1;
	}
	return ssize_t(put);
}

}  // namespace

void CStandardOutput::Take()
{
	cookie_io_functions_t functions = {nullptr, WriteOut, nullptr, nullptr};
	FILE* checked = fopencookie(nullptr, "w", functions);
	if (checked == nullptr)
		return;
	std::fflush(stdout);
	if (isatty(STDOUT_FILENO))
		std::setvbuf(checked, nullptr, _IOLBF, BUFSIZ);
	stdout = checked;
}

int CStandardOutput::Finish(int exit)
{
	// Cleared so that an errno left by an earlier call can't be given as the reason when GFailure
	// is 0.
	errno = 0;
	const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
	if (!failed)
		return exit;
	const int reason = GFailure != 0 ? GFailure : errno;
	std::fprintf(stderr, "%s: write error%s%s\n", PROGRAM_NAME, reason != 0 ? ": " : "",
		reason != 0 ? std::strerror(reason) : "");
	return CCommandLine::EXIT_FAILED;
}
