#pragma once
// One run of another program, timed from its spawn to its end. Its standard
// output goes to /dev/null, or into a pipe this process drains as fast as it
// can, noting when the first and the last bytes came; its standard error
// goes to /dev/null.
#include <string>
#include <vector>

class CProgramRun {
public:
	enum TOutput {
		OUTPUT_NULL,
		OUTPUT_PIPE
	};

	struct TResult {
		bool ran = false;
		int exitCode = -1;
		// From the spawn: the end of the process, and (with a pipe) the
		// arrival of the first and of the last byte; -1 when none came.
		double seconds = 0;
		double firstByte = -1;
		double lastByte = -1;
		long long bytes = 0;
	};

	static TResult Run(std::vector<std::string> args, TOutput output);
};
