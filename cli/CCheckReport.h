#pragma once
// Where "typewarden check" files its findings: as text, the findings grouped
// by type exactly as the checker page copies "All Items" (so the two can be
// compared byte for byte), printed at the end; as JSON, one object a line as
// they are found, then a summary object.
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "cli/CSortedText.h"
#include "platform/support/SupportDefs.h"
#include "scan/CFindingSink.h"

class CScan;

class CCheckReport : public CFindingSink {
public:
	enum TFormat {
		FORMAT_TEXT,
		FORMAT_JSON
	};

	// terminal: the text goes to a terminal, so what a type or name holds
	// that a terminal would act on is shown escaped.
	CCheckReport(FILE* out, TFormat format, bool terminal = false);
	// The list in use, for the JSON summary.
	void SetList(const std::string& source, const std::string& newest);

	bool Found(const CFinding& finding) override;
	int32 FoundBatch(const CFinding* findings, int32 count) override;
	void Changed(const CFinding& change) override;
	// The text's groups, or the JSON summary; the page's status text of the
	// run goes to status (null: nowhere). stopped: the run was cut short.
	// reason: why a stopped run stopped, when not by the user (null).
	void Finish(const CScan& scan, bool stopped, const char* reason, FILE* status);
	int32 TypeCount() const;

	// The finding as one JSON object and its newline; lead is put before its
	// fields (a "time" of its own, with its comma).
	static std::string JsonLine(const CFinding& finding, const std::string& lead = "");

private:
	FILE* mOut;
	TFormat mFormat;
	bool mTerminal;
	std::string mListSource;
	std::string mListNewest;
	// The paths of each type (text), each walking thread's in a store of its own.
	CSortedText mText;
	// The JSON lines come from more than one walking thread.
	mutable std::mutex mLock;
	// The types alone (JSON).
	std::set<std::string, std::less<>> mTypes;
};
