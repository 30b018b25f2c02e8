#pragma once
// Standard output as the commands write it: results that never reached
// their file are a failure of the command (as GNU's tools say "write error"),
// not a silent success. The stream's own error flag says only that a write
// failed; this one keeps the system's reason.
class CStandardOutput {
public:
	// Puts the checking stream in the place of stdout, buffered as stdout
	// was (by lines on a terminal, else in blocks). Before any output.
	static void Take();
	// Writes what is left; when any write failed, says why on stderr and
	// gives EXIT_FAILED (as GNU's tools end then), else exit unchanged.
	static int Finish(int exit);
};
