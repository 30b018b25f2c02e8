#pragma once
// The floor of a scan: every folder listed once and every regular file's type
// read in one system call, nothing else (no paths kept, no checks, no list).
// getxattrat(folder, name) where the kernel has it, else lgetxattr(path), by
// the storage kit's own call (AttrSource).
// Folders are shared out among the threads through one stack; each is opened
// inside its open parent.
#include <string>

class CFloorWalk {
public:
	struct TResult {
		long files = 0;
		long folders = 0;
		double seconds = 0;
	};

	static TResult Run(const std::string& root, int threads, bool getxattrat);
};
