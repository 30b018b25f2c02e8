// CPU time of the client for one update of 2,000 subtypes in 10 type folders
// served by pyftpdlib on 127.0.0.1 (the server's own time is not counted).
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "registered/CRegistryUpdate.h"
#include "tests/common/RealServer.h"

namespace {

const int TYPES = 10;
const int SUBTYPES = 200;
const int RUNS = 5;

double CpuSeconds()
{
	// RUSAGE_SELF covers all threads of this process but no child process. User and system time
	// are added: 1 s and 250000 µs give 1.25.
	rusage usage = {};
	getrusage(RUSAGE_SELF, &usage);
	return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
		+ static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::filesystem::path MakeArchive(const std::filesystem::path& root)
{
	// Makes type0 to type9 with files 0 to 199 in each; the temporary stream closes its file at
	// once, so no descriptors pile up.
	const std::filesystem::path archive = root / "in-notes/iana/assignments/media-types";
	for (int type = 0; type < TYPES; type++) {
		const std::filesystem::path folder = archive / ("type" + std::to_string(type));
		std::filesystem::create_directories(folder);
		for (int sub = 0; sub < SUBTYPES; sub++)
			std::ofstream(folder / ("vnd.bench.subtype-" + std::to_string(sub))) << "x\n";
	}
	return archive;
}

}

int main()
{
	// An array, not a pointer to a literal, because mkdtemp replaces the X's in place.
	char pattern[] = "/tmp/bench-ftp-XXXXXX";
	if (mkdtemp(pattern) == nullptr)
		return 1;
	const std::filesystem::path root(pattern);
	MakeArchive(root / "root");
	std::filesystem::create_directories(root / "out");
	RealServer server((root / "root").string());
	if (server.Port() == 0) {
		fprintf(stderr, "no FTP server: pyftpdlib on /usr/bin/python3 is needed\n");
		return 1;
	}
	double best = 1e9;
	double total = 0;
	for (int run = 0; run < RUNS; run++) {
		// Fresh for each run, so the counts start at 0. The update holds pointers to them, so they
		// are declared before it and outlive it.
		std::atomic<int32> top{0};
		std::atomic<int32> sub{0};
		CRegistryUpdate update(server.Host().c_str(), "anonymous", ANONYMOUS_PASSWORD,
			[] { return true; }, &top, &sub);
		update.SetOutputFolder((root / "out").c_str());
		const double cpuStart = CpuSeconds();
		const auto wallStart = std::chrono::steady_clock::now();
		const int32 result = update.Run();
		const double cpu = CpuSeconds() - cpuStart;
		const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now()
			- wallStart).count();
		// A result of 0 is not enough: the output must be written and the counts must be 10 and
		// 2000, or a partial update would pass for a fast one.
		if (result != 0 || !update.Written() || top.load() != TYPES
			|| sub.load() != TYPES * SUBTYPES) {
			fprintf(stderr, "run %d failed: %d, %d/%d types\n", run, static_cast<int>(result),
				static_cast<int>(top.load()), static_cast<int>(sub.load()));
			return 1;
		}
		printf("run %d: client CPU %.4f s, wall %.3f s\n", run, cpu, wall);
		// The start value of 1e9 gives way to the first run. Dividing by RUNS below is right
		// because a failed run ends the program before the mean is printed.
		best = cpu < best ? cpu : best;
		total += cpu;
	}
	printf("%d types, %d subtypes: client CPU best %.4f s, mean %.4f s per update\n", TYPES,
		TYPES * SUBTYPES, best, total / RUNS);
	std::filesystem::remove_all(root);
	return 0;
}
