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
	std::string TypeOfData(const char* data, size_t size) const;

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

	static void MatchList(const std::vector<Pattern>& patterns, const QString& name,
		Globs* globs);
	bool MatchSuffix(uint32_t count, uint32_t first, const QString& name, qsizetype at,
		bool caseSensitive, int depth, Globs* globs) const;
	Globs MatchName(const QString& name) const;

	// The type of the first magic rule the data matches, and its priority.
	const char* MatchMagic(const char* data, size_t size, int* priority) const;
	bool MatchRules(uint32_t first, uint32_t count, const char* data, size_t size) const;
	QString Sniff(const char* data, size_t size, int* accuracy) const;

	QString Unalias(const QString& type) const;
	QStringList Parents(const QString& type) const;
	bool Inherits(const QString& type, const QString& parent) const;

	const char* mData;
	size_t mSize;
	std::vector<Pattern> mLiterals;
	std::vector<Pattern> mGlobs;
	std::vector<Rule> mRules;
	std::vector<Magic> mMagic;
};
