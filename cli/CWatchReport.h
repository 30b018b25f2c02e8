#pragma once
// Where "typewarden watch" tells its verdicts, each written out at once: a
// line for every finding of a file whose findings differ from those last
// told of it, and "fixed" when a file that had some now passes, or when the
// watch's own conversion or identification made it pass. Text is
// KIND<TAB>TYPE<TAB>PATH with control characters and bytes that are not
// UTF-8 escaped (\xNN, and \\ for a backslash), so no name can break a line
// or reach a terminal raw; JSON is check's object with the verdict's "time".
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"
#include "scan/CFinding.h"
#include "scan/CFindingSink.h"

class CWatchReport : public CFindingSink {
public:
	CWatchReport(FILE* out, bool json);

	// The findings of a check of whole trees (from several threads, in
	// batches of any files), or of the one file between Begin and End.
	bool Found(const CFinding& finding) override;
	int32 FoundBatch(const CFinding* findings, int32 count) override;
	// What the check of the one file wrote: told as "fixed" at End when the
	// file passes.
	void Changed(const CFinding& change) override;
	// Around the check of one file: its verdict is told at End.
	void Begin(const char* path);
	void End();

	// The text form of a name: control characters, bytes that are not UTF-8
	// and backslashes escaped.
	static std::string Escaped(const char* text);
	// Now as RFC 3339 in UTC, to the millisecond.
	static std::string Now();

private:
	struct Told {
		CFinding::eKind kind;
		std::string type;
		std::string convertedFrom;
		std::string content;
	};
	// The findings of one file; tells them when they differ from the last.
	void Judged(const std::string& path, const CFinding* findings, int32 count);
	void Fixed(const std::string& path, const std::string& type, const std::string& before);
	void Write(const std::string& text);

	FILE* mOut;
	bool mJson;
	// Findings come from more than one walking thread in a whole check.
	std::mutex mLock;
	// What was last told of each file that has findings.
	std::map<std::string, std::string> mTold;
	// The file being checked alone, the type its check wrote with the one
	// that replaced ("" for none), and its findings.
	std::string mPath;
	std::string mWritten;
	std::string mReplaced;
	std::vector<Told> mFindings;
};
