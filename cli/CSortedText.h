#pragma once
// The text of "typewarden check": each finding's path under its type, the
// types in byte order with a line of dashes between them and each type's
// paths in byte order, as the checker page copies "All Items". Each walking
// thread adds its findings to a store of its own, without a lock; once the
// walk is over, a thread a core sorts the stores' blocks, then merges and
// lays out ranges of the order (picked from a sample), which are written in
// order as they are ready, so the text of a million findings adds little to
// the walk that found them.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CSortedText {
public:
	CSortedText();
	~CSortedText();
	CSortedText(const CSortedText&) = delete;
	CSortedText& operator=(const CSortedText&) = delete;

	// One finding, into the calling thread's own store: any number of threads
	// may add at once, but none while the text is written.
	void Add(const char* type, const char* path);
	size_t TypeCount() const;
	// Sorts and writes the text, with a thread a core (at most 16); once, for
	// the findings' room is given back as the text goes out.
	void Write(FILE* out);

private:
	struct TEntry {
		// The path's first 16 bytes from a given offset (at the end, the
		// prefix all paths share) as two numbers: most comparisons end
		// there, without reading the path.
		uint64_t key;
		uint64_t key2;
		const char* path;
		// The type's number: in the order first met while adding, in byte
		// order once sorting begins.
		uint32_t group;
		uint32_t length;
	};
	// One walking thread's findings (defined with the code).
	class CStore;
	// One block of a store, sorted: a run of the merge.
	typedef std::pair<TEntry*, TEntry*> TRun;
	// One range of the order, laid out as text.
	struct TPart {
		std::string text;
		bool empty = true;
		uint32_t firstGroup = 0;
		uint32_t lastGroup = 0;
	};

	CStore* OwnStore(const char* path);
	// The type's text as kept, and its number.
	std::pair<const std::string*, uint32_t> GroupOf(const char* type);
	// The length of the prefix path shares with the first path added, and
	// with all paths added so far.
	size_t Shared(const char* path, size_t length);
	bool Less(const TEntry& a, const TEntry& b) const;
	static void SetKeys(TEntry* entry, size_t offset);
	// The run's entries with their groups in byte order, keyed from the
	// shared prefix (unless all already are) and sorted.
	void Sort(const TRun& run, bool keyed, const std::vector<uint32_t>& rank) const;
	// The entries that come before each part's end, from an even sample of
	// the runs, with their groups in byte order and keyed from the shared prefix.
	std::vector<TEntry> Bounds(const std::vector<TRun>& runs, size_t total, size_t parts,
		const std::vector<uint32_t>& rank) const;
	// The entries of every run from bound from (null: the start) to bound
	// to (null: the end) merged and laid out; the first group's heading is
	// left to Write, which knows what came before.
	void Lay(const std::vector<TRun>& runs, const TEntry* from, const TEntry* to,
		TPart* part) const;

	// Tells this text's stores from those of a text gone before at the same address.
	const uint64_t mId;
	mutable std::mutex mLock;
	std::vector<std::unique_ptr<CStore>> mStores;
	// The types by their text, with their numbers; their texts by number.
	std::map<std::string, uint32_t, std::less<>> mGroups;
	std::vector<const std::string*> mTypes;
	// The first path added; how much of it all paths added share.
	std::string mReference;
	std::atomic<size_t> mShared{0};
};
