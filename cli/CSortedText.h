#pragma once
// The text of "typewarden check": each finding's path under its type, the
// types in byte order with a line of dashes between them and each type's
// paths in byte order, as the checker page copies "All Items". The walking
// threads gather their findings in chunks of their own, sort each while the
// walk goes on and hand it over whole; at the end a thread a core merges and
// lays out one range of the order each (the ranges picked from a sample), so
// the text of a million findings adds little to the walk that found them.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSortedText {
public:
	// The findings one thread gathers on its own.
	class CChunk {
	public:
		// Room for findings whose paths hold bytes in all, taken at once: a
		// growing chunk would free its smaller blocks again and again, and the
		// allocator gives such memory back and takes it anew, with a call that
		// stops every thread's page faults each time.
		void Reserve(size_t findings, size_t bytes);
		void Add(const char* type, const char* path);
		// Puts the findings in the text's order; a chunk taken unsorted is
		// sorted when the text is written.
		void Sort();

	private:
		friend class CSortedText;
		struct TFound {
			uint32_t type;  // in types
			uint32_t length;
			uint64_t offset;  // in paths
		};
		std::vector<std::string> types;
		std::vector<TFound> found;
		std::string paths;
		bool sorted = true;
	};

	// Takes a chunk over; not safe to call from several threads at once.
	void Take(std::unique_ptr<CChunk> chunk);
	size_t TypeCount() const;
	// Sorts and writes the text, with a thread a core (at most 16).
	void Write(FILE* out);

private:
	struct TEntry {
		// The path's first 16 bytes after the prefix all paths share, as two
		// numbers: most comparisons end there, without reading the path.
		uint64_t key;
		uint64_t key2;
		const char* path;
		uint32_t group;
		uint32_t length;
	};
	// One range of the order, laid out as text.
	struct TPart {
		std::string text;
		const TEntry* first = nullptr;
		const TEntry* last = nullptr;
	};

	bool Less(const TEntry& a, const TEntry& b) const;
	// The types of all chunks in byte order, each with its number.
	std::map<std::string, uint32_t> Groups() const;
	// Every chunk's findings as entries in order, with their groups' numbers and keys.
	void Gather(int threads);
	void SetKeys(TEntry* entry) const;
	// The entries that come before each part's end, from an even sample.
	std::vector<TEntry> Bounds(size_t parts) const;
	// The entries of every chunk from bound begin (null: the start) to bound
	// end (null: the end) merged and laid out; the first group's heading is
	// left to Write, which knows what came before.
	void Lay(const TEntry* begin, const TEntry* end, TPart* part) const;

	std::vector<std::unique_ptr<CChunk>> mChunks;
	std::vector<std::string> mTypes;
	// Each chunk's entries, in order.
	std::vector<std::vector<TEntry>> mEntries;
	size_t mTotal = 0;
	size_t mShared = 0;
};
