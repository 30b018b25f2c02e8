/*
 * Gives sinks their defaults: a batch goes to Found one by one, changes are ignored.
 */
#include "scan/CFindingSink.h"

#include "scan/CFinding.h"

int32 CFindingSink::FoundBatch(const CFinding* findings, int32 count)
{
	int32 taken = 0;
	for (int32 i = 0; i < count; i++)
		taken += Found(findings[i]) ? 1 : 0;
	return taken;
}

void CFindingSink::Changed(const CFinding&)
{
}
