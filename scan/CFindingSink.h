#pragma once
// Where the scan hands its findings: the checker page's list, the command
// line's output. The scan declares it, so it needs nothing of either.
#include "platform/support/SupportDefs.h"

struct CFinding;

class CFindingSink {
public:
	virtual ~CFindingSink() = default;

	// Takes one finding, on a walking thread. False when it was dropped (a
	// stop came first): the scan counts only the findings that were taken.
	virtual bool Found(const CFinding& finding) = 0;
	// Takes the findings of one walking thread in the order they were met,
	// gathered so that a sink that must lock something locks it once for all;
	// gives how many were taken. By default each goes to Found. With several
	// walking threads, batches come from all of them at once.
	virtual int32 FoundBatch(const CFinding* findings, int32 count);
	// Hears of an attribute the run wrote (a conversion, an identification),
	// on a walking thread, as it is written. By default nothing.
	virtual void Changed(const CFinding& change);
};
