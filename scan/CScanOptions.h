#pragma once
// What a run of the scan checks and changes: the checker page's five options,
// and how many threads walk.
struct CScanOptions {
	bool identify = false;        // give untyped files the type their content shows
	bool conversion = false;      // rewrite illegal types by the conversion rules
	bool signatures = true;       // check applications' signatures
	bool supported = true;        // check applications' supported types
	bool caseSensitive = false;   // "TEXT/Plain" is not "text/plain"
	int threads = 1;              // threads walking each folder given, side by side
	bool markExecutables = false; // tell of each file's finding whether it may be run
};
