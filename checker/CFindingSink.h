#pragma once
// Where the scan hands its findings: the checker page's list, the command
// line's output. The scan declares it, so it needs nothing of either.
struct CFinding;

class CFindingSink {
public:
	virtual ~CFindingSink() = default;

	// Takes one finding, on the walking thread. False when it was dropped (a
	// stop came first): the scan counts only the findings that were taken.
	virtual bool Found(const CFinding& finding) = 0;
};
