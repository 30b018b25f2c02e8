#include "scan/CFindingBatch.h"

#include "scan/CFindingSink.h"

size_t CFindingBatch::Keep(const char* text)
{
	if (text == nullptr)
		return NONE;
	size_t at = mTexts.size();
	mTexts.append(text).push_back('\0');
	return at;
}

void CFindingBatch::Add(const CFinding& finding)
{
	if (mEntries.empty())
		mFirst = std::chrono::steady_clock::now();
	mEntries.push_back({finding.kind, Keep(finding.type), Keep(finding.path),
		Keep(finding.convertedFrom)});
}

bool CFindingBatch::IsDue() const
{
	return !mEntries.empty() && (mEntries.size() >= MOST
		|| std::chrono::steady_clock::now() - mFirst >= LONGEST);
}

int32 CFindingBatch::HandTo(CFindingSink* sink)
{
	if (mEntries.empty())
		return 0;
	// The texts do not move any more: point into them.
	mHanded.clear();
	const char* texts = mTexts.c_str();
	for (const Entry& entry : mEntries) {
		mHanded.push_back({entry.kind, texts + entry.type, texts + entry.path,
			entry.convertedFrom == NONE ? nullptr : texts + entry.convertedFrom});
	}
	int32 taken = sink->FoundBatch(mHanded.data(), int32(mHanded.size()));
	Drop();
	return taken;
}

void CFindingBatch::Drop()
{
	mEntries.clear();
	mTexts.clear();
}
