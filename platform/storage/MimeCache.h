#pragma once
// The desktop's type database as shared-mime-info compiles it (mime.cache),
// mapped read-only once and shared by every thread: a file's type by its name
// (literal names, the suffix tree, glob patterns) and, where the name does not
// settle it, by the magic rules on its first bytes, in the order the freedesktop
// database recommends and with QMimeDatabase's answers. Written by hand because
// QMimeDatabase answers every thread's look-up under one lock of the process.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

class MimeCache {
public:
	// The bytes of a file the content checks look at, as QMimeDatabase reads them.
	static constexpr size_t DATA_BYTES = 16384;

	// The database of this process, mapped at the first call; null when there
	// is none, or when it is spread over several folders or older than its
	// sources (QMimeDatabase then decides alone).
	static const MimeCache* Shared();
	// The database in one cache file; null when it cannot be read as one.
	static std::unique_ptr<const MimeCache> Open(const char* path);
	~MimeCache();

	// Reads the start of a file into the buffer: the bytes read, or -1.
	typedef std::function<ssize_t(char* buffer, size_t size)> TReadStart;

	// The type of a regular file by its name and, when the name does not
	// settle it, by its first DATA_BYTES; "application/octet-stream" when
	// nothing tells.
	std::string TypeOf(const char* name, const TReadStart& readStart) const;
	// The type the bytes show by the magic rules alone, never a name, as
	// QMimeDatabase::mimeTypeForData names it: "application/x-zerosize" for
	// no bytes, "text/plain" or "application/octet-stream" when no rule matches.
	// With whole false (the file goes on past the bytes given), null when a
	// rule that could still decide looks past them: read more and ask again.
	const char* TypeOfData(const char* data, size_t size, bool whole = true) const;
	// Whether one of the type's own magic rules (not its parents') matches the
	// bytes; false for a type without any, or not known by that name.
	bool MatchesMagicOf(const char* type, const char* data, size_t size) const;
	// Whether the type has magic rules of its own.
	bool HasMagic(const char* type) const;
	// Whether type is parent or inherits from it, aliases taken as their types.
	bool Inherits(const char* type, const char* parent) const;

	MimeCache(const MimeCache&) = delete;
	MimeCache& operator=(const MimeCache&) = delete;

private:
	// The name's matches: those of the highest weight and longest pattern, and
	// all of them, highest first.
	struct Globs {
		QStringList best;
		QStringList all;
		int weight = 0;
		qsizetype length = 0;
		void Add(const QString& type, int weight, qsizetype patternLength);
	};

	// A literal name or glob pattern of the cache, read once.
	struct Pattern {
		// In small letters unless case counts.
		QString pattern;
		QString type;
		int weight;
		bool caseSensitive;
		qsizetype length;
	};

	// A matchlet of the magic rules, read once: the value (and mask) with the
	// bytes of host-order words already in this machine's order.
	struct Rule {
		uint32_t start;
		uint32_t range;
		std::string value;
		std::string mask;
		uint32_t firstChild;
		uint32_t children;
		// The first byte every match starts with, masked.
		unsigned char first;
		unsigned char firstMask;
		// Where in the value the byte least common in texts is: a search
		// over a range looks for that one.
		uint32_t key;
	};
	struct Magic {
		int priority;
		const char* type;
		uint32_t firstRule;
		uint32_t rules;
	};

	MimeCache(const char* data, size_t size);
	std::vector<Pattern> ReadPatterns(uint32_t list) const;
	void ReadMagic();
	// The rules of a list in the cache, appended; their index and count.
	std::pair<uint32_t, uint32_t> ReadRules(uint32_t count, uint32_t first, int depth);

	uint32_t Number(uint32_t offset) const;
	uint32_t Fitting(uint32_t count, uint32_t first, uint32_t entryBytes) const;
	// The string at offset, or "" when it is not one inside the file.
	const char* Text(uint32_t offset) const;
	// The value beside the name in a list of (name, value) pairs sorted by
	// name, as the alias and parent lists are; 0 when the name is not there.
	uint32_t Lookup(uint32_t list, const char* name) const;
	bool Valid() const;

	// lower: the name in small letters, for the patterns where case does not count.
	static void MatchList(const std::vector<Pattern>& patterns, const QString& name,
		const QString& lower, Globs* globs);
	bool MatchSuffix(uint32_t count, uint32_t first, const QString& name, qsizetype at,
		bool caseSensitive, int depth, Globs* globs) const;
	Globs MatchName(const QString& name) const;

	// Bytes being matched, and what is learnt of them on the way: whether a
	// rule looked past their end, and, once a rule asks, where each byte
	// value first occurs near the start and where each byte there occurs
	// next (NEAR_BYTES: not near the start).
	static constexpr uint16_t NEAR_BYTES = 320;
	struct Bytes {
		const char* data;
		size_t size;
		bool cut = false;
		bool indexed = false;
		uint16_t firstAt[256];
		uint16_t nextAt[NEAR_BYTES];
		Bytes(const char* bytes, size_t count) : data(bytes), size(count) {}
		void Index();
	};

	// The first magic entry in order the bytes match, the entry count when
	// none does. Without whole, bytes->cut tells that an entry before it
	// looked past the bytes and could have matched more of the file.
	size_t MatchMagic(Bytes* bytes, bool whole) const;
	bool MatchRules(uint32_t first, uint32_t count, Bytes* bytes) const;
	bool MatchRule(const Rule& rule, Bytes* bytes) const;
	// What the bytes alone say, and how sure that is (0: not at all); null
	// as TypeOfData says.
	const char* Sniff(const char* data, size_t size, bool whole, int* accuracy) const;
	void IndexMagic();
	void IndexAnywhere(uint32_t entry);

	QString Unalias(const QString& type) const;
	QStringList Parents(const QString& type) const;
	bool InheritsType(const QString& type, const QString& parent) const;

	const char* mData;
	size_t mSize;
	std::vector<Pattern> mLiterals;
	std::vector<Pattern> mGlobs;
	std::vector<Rule> mRules;
	std::vector<Magic> mMagic;
	// The entries whose first tests all look at the first byte, by the bytes
	// they accept there, and the others: a file's bytes are tried only on the
	// entries that can match them, in order.
	std::vector<uint32_t> mByFirstByte[256];
	// The others (by their place in mAnywhere), and their first tests filed
	// by what the bytes need for them to have a chance: a byte at an offset
	// (by offset), a byte near the start (a range's key byte), nothing that
	// can be told (always), and the bytes a test may look at (longest
	// first: a test that looks past the bytes may match more of the file).
	// One pass over these marks the entries worth trying.
	struct Need {
		uint32_t at;  // the offset, or the last a key byte may be at
		uint32_t anywhere;
		uint8_t byte;
		uint8_t mask;
	};
	std::vector<uint32_t> mAnywhere;
	std::vector<Need> mAtOffset;
	std::vector<Need> mNear;
	std::vector<uint32_t> mAlways;
	std::vector<std::pair<size_t, uint32_t>> mByReach;
	// Marks (one bit each, by their place) the others that may match the bytes.
	void MarkAnywhere(Bytes* bytes, uint64_t* marks) const;
	// Each type's entries (a type may have several priorities).
	std::unordered_map<std::string_view, std::vector<uint32_t>> mMagicOf;
};
