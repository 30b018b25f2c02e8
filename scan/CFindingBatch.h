#pragma once
// The findings of one walking thread that the sink has not had yet, in the
// order they were met. Handed over when a thousand are gathered or the first
// has waited 50 ms, and whenever the thread is done or idle, so a sink that
// locks a window locks it once a batch, not once a finding.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"
#include "scan/CFinding.h"

class CFindingSink;

class CFindingBatch {
public:
	static constexpr size_t MOST = 1000;
	static constexpr std::chrono::milliseconds LONGEST{50};

	// Copies the finding's texts.
	void Add(const CFinding& finding);
	// Copies the findings first .. end - 1 of another batch.
	void AddFrom(const CFindingBatch& other, size_t first, size_t end);
	bool IsEmpty() const { return mEntries.empty(); }
	size_t Count() const { return mEntries.size(); }
	// Full, or its first finding has waited long enough.
	bool IsDue() const;
	// What the sink took, while the findings are still there.
	typedef std::function<void(const CFinding* findings, int32 count)> TTaken;
	// Hands every finding to the sink and empties the batch; gives how many it
	// took. When the sink took them all, taken (if given) sees them first.
	int32 HandTo(CFindingSink* sink, const TTaken& taken = nullptr);
	// Empties the batch without handing anything over.
	void Drop();

private:
	static constexpr size_t NONE = size_t(-1);
	struct Entry {
		CFinding::eKind kind;
		size_t type;
		size_t path;
		size_t convertedFrom;
		bool executable;
		size_t content;
		size_t error;
	};
	size_t Keep(const char* text);

	std::vector<Entry> mEntries;
	// The texts of all entries, each ended by its NUL.
	std::string mTexts;
	std::vector<CFinding> mHanded;
	static std::chrono::milliseconds Now();

	std::chrono::milliseconds mFirst{0};
};
