#pragma once
// The text of "typewarden check": each finding's path under its type, the
// types in byte order with a line of dashes between them and each type's
// paths in byte order, as the checker page copies "All Items". The paths are
// kept in one block; at the end several threads sort and lay out the text at
// once, each a range of the order (picked from a sample), so the text of a
// million findings adds little to the walk that found them.
#include <cstdio>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CSortedText {
public:
	// Not safe to call from several threads at once.
	void Add(const char* type, const char* path);
	size_t TypeCount() const { return mGroupOf.size(); }
	// Sorts and writes the text, with a thread a core (at most 16).
	void Write(FILE* out);

private:
	struct TEntry {
		// The path's first 16 bytes after the prefix all paths share, as two
		// numbers: most comparisons end there, without reading the path.
		uint64_t key;
		uint64_t key2;
		uint64_t offset;
		uint32_t group;
		uint32_t length;
	};
	// One range of the order, laid out as text.
	struct TPart {
		size_t begin = 0;
		size_t end = 0;
		std::string text;
	};

	bool Less(const TEntry& a, const TEntry& b) const;
	// Numbers the groups by their types' byte order.
	std::vector<uint32_t> RankGroups();
	// The length of the prefix all paths share.
	size_t SharedPrefix(int threads) const;
	// Each entry's group rank and key.
	void Prepare(int threads);
	// Where the parts begin and end: the entries moved so that each part's
	// entries come before the next part's in the order.
	void Distribute(std::vector<TPart>* parts, int threads);
	// The part's entries sorted and laid out; its first group's heading is
	// left to Write, which knows what came before.
	void Lay(TPart* part);

	std::map<std::string, uint32_t, std::less<>> mGroupOf;
	std::vector<std::string> mTypes;
	std::vector<TEntry> mEntries;
	std::string mPaths;
	size_t mShared = 0;
};
