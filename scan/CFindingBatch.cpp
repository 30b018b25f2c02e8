/*
 * Gathers findings as offsets into one string of copied texts, because that string may move while
 * it grows. Add notes when the first finding came, IsDue measures from then, and HandTo turns the
 * offsets into pointers for the sink, then empties the batch.
 */
#include "scan/CFindingBatch.h"

#include <time.h>

#include "scan/CFindingSink.h"

// In an empty batch "ab" is kept at 0 and the next text at 3, after the NUL. A null text gives
// NONE, so it comes back as null and not as "".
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
		mFirst = Now();
	mEntries.push_back({finding.kind, Keep(finding.type), Keep(finding.path),
		Keep(finding.convertedFrom), finding.executable, Keep(finding.content),
		Keep(finding.error)});
}

// The other batch must not be this one: Add could move the texts pointed to here.
void CFindingBatch::AddFrom(const CFindingBatch& other, size_t first, size_t end)
{
	const char* texts = other.mTexts.c_str();
	auto text = [texts](size_t at) { return at == NONE ? nullptr : texts + at; };
	for (size_t i = first; i < end; i++) {
		const Entry& entry = other.mEntries[i];
		Add({entry.kind, text(entry.type), texts + entry.path, text(entry.convertedFrom),
			entry.executable, text(entry.content), text(entry.error)});
	}
}

bool CFindingBatch::IsDue() const
{
	return !mEntries.empty() && (mEntries.size() >= MOST || Now() - mFirst >= LONGEST);
}

// A clock of a few milliseconds' grain, read without a system call and at a
// fraction of the fine clock's cost: it is asked once a file.
std::chrono::milliseconds CFindingBatch::Now()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
	return std::chrono::milliseconds(int64(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

int32 CFindingBatch::HandTo(CFindingSink* sink, const TTaken& taken)
{
	if (mEntries.empty())
		return 0;
	// The texts do not move any more: point into them.
	mHanded.clear();
	const char* texts = mTexts.c_str();
	auto text = [texts](size_t at) { return at == NONE ? nullptr : texts + at; };
	for (const Entry& entry : mEntries) {
		mHanded.push_back({entry.kind, text(entry.type), texts + entry.path,
			text(entry.convertedFrom), entry.executable, text(entry.content), text(entry.error)});
	}
	const int32 count = sink->FoundBatch(mHanded.data(), int32(mHanded.size()));
	// The count does not tell which findings were refused, so after a partial take the callback is
	// not called.
	if (taken && size_t(count) == mHanded.size())
		taken(mHanded.data(), count);
	// Refused findings go too, and the pointers handed out end here.
	Drop();
	return count;
}

void CFindingBatch::Drop()
{
	mEntries.clear();
	mTexts.clear();
}
