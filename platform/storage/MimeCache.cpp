#include "platform/storage/MimeCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <tuple>
#include <vector>

#include <QFile>

namespace {

// The header: versions, then the offsets of the lists.
constexpr uint32_t ALIAS_LIST = 4;
constexpr uint32_t PARENT_LIST = 8;
constexpr uint32_t LITERAL_LIST = 12;
constexpr uint32_t SUFFIX_TREE = 16;
constexpr uint32_t GLOB_LIST = 20;
constexpr uint32_t MAGIC_LIST = 24;
constexpr uint32_t HEADER_BYTES = 40;

constexpr uint32_t CASE_SENSITIVE = 0x100;
constexpr uint32_t WEIGHT_MASK = 0xff;
// Deeper than any real tree or rule: a broken file cannot run the stack out.
constexpr int MOST_DEPTH = 256;

const char* const UNKNOWN_TYPE = "application/octet-stream";
const char* const TEXT_TYPE = "text/plain";
const char* const EMPTY_TYPE = "application/x-zerosize";

// Text when the first 128 bytes hold no control character but tab, line
// feed and carriage return, or when they begin with a UTF-16 byte order mark.
bool LooksLikeText(const char* data, size_t size)
{
	if (size >= 2 && ((data[0] == '\xFE' && data[1] == '\xFF') || (data[0] == '\xFF'
		&& data[1] == '\xFE')))
		return true;
	for (size_t i = 0; i < std::min<size_t>(size, 128); i++) {
		unsigned char c = static_cast<unsigned char>(data[i]);
		if (c < 32 && c != '\t' && c != '\n' && c != '\r')
			return false;
	}
	return true;
}

// How often a byte comes in texts, roughly: small letters and blanks most,
// capitals, digits and common punctuation less, the rest seldom.
int Commonness(unsigned char c)
{
	if ((c >= 'a' && c <= 'z') || c == ' ' || c == '\n' || c == '\t')
		return 2;
	if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
		|| (c != 0 && std::strchr(".,-_/=\"'()", c) != nullptr))
		return 1;
	return 0;
}

// Where in value the byte least common in texts is (the first of those).
uint32_t RarestInText(const std::string& value)
{
	uint32_t key = 0;
	for (uint32_t i = 1; i < value.size(); i++) {
		if (Commonness(uint8_t(value[i])) < Commonness(uint8_t(value[key])))
			key = i;
	}
	return key;
}

// Where a "[set]" at pattern ends (its "]"), or null when it is not closed;
// whether c is in it goes to inSet.
const QChar* MatchSet(const QChar* pattern, const QChar* patternEnd, QChar c, bool* inSet)
{
	const QChar* at = pattern + 1;
	const bool negate = at < patternEnd && (*at == u'!' || *at == u'^');
	if (negate)
		at++;
	bool found = false;
	for (bool first = true; at < patternEnd && (first || *at != u']'); at++, first = false) {
		if (at + 2 < patternEnd && at[1] == u'-' && at[2] != u']') {
			found = found || (c >= at[0] && c <= at[2]);
			at += 2;
		} else
			found = found || c == *at;
	}
	if (at == patternEnd)
		return nullptr;
	*inSet = found != negate;
	return at;
}

// A glob of fnmatch's kind ("*", "?", "[set]", "[!set]") over the whole name,
// an unclosed "[" taken as itself. On a mismatch the last "*" takes one more
// character, so no pattern costs more than its length times the name's.
bool Wildcard(const QChar* pattern, const QChar* patternEnd, const QChar* name,
	const QChar* nameEnd)
{
	const QChar* star = nullptr;
	const QChar* starName = nullptr;
	while (name < nameEnd) {
		if (pattern < patternEnd && *pattern == u'*') {
			star = ++pattern;
			starName = name;
			continue;
		}
		bool matched = false;
		const QChar* next = pattern + 1;
		if (pattern < patternEnd) {
			if (*pattern == u'[') {
				bool inSet = false;
				if (const QChar* end = MatchSet(pattern, patternEnd, *name, &inSet)) {
					matched = inSet;
					next = end + 1;
				} else
					matched = *name == u'[';
			} else
				matched = *pattern == u'?' || *pattern == *name;
		}
		if (matched) {
			pattern = next;
			name++;
		} else if (star != nullptr) {
			pattern = star;
			name = ++starName;
		} else
			return false;
	}
	while (pattern < patternEnd && *pattern == u'*')
		pattern++;
	return pattern == patternEnd;
}

bool MatchesPattern(const QString& pattern, const QString& name)
{
	return Wildcard(pattern.constData(), pattern.constData() + pattern.size(), name.constData(),
		name.constData() + name.size());
}

// The folders a desktop's data lies in, the user's first.
std::vector<std::string> DataFolders()
{
	std::vector<std::string> folders;
	const char* home = std::getenv("XDG_DATA_HOME");
	if (home != nullptr && home[0] == '/')
		folders.push_back(home);
	else if (const char* user = std::getenv("HOME"))
		folders.push_back(std::string(user) + "/.local/share");
	const char* dirs = std::getenv("XDG_DATA_DIRS");
	std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share";
	for (size_t at = 0; at <= list.size();) {
		size_t end = std::min(list.find(':', at), list.size());
		if (end > at && list[at] == '/')
			folders.push_back(list.substr(at, end - at));
		at = end + 1;
	}
	return folders;
}

}  // namespace

void MimeCache::Globs::Add(const QString& type, int typeWeight, qsizetype patternLength)
{
	if (all.contains(type))
		return;
	if (typeWeight < weight) {
		all.append(type);
		return;
	}
	bool replace = typeWeight > weight;
	if (!replace) {
		if (patternLength < length)
			return;
		replace = patternLength > length;
	}
	if (replace) {
		best.clear();
		length = patternLength;
		weight = typeWeight;
	}
	if (!best.contains(type)) {
		best.append(type);
		if (replace)
			all.prepend(type);
		else
			all.append(type);
	}
}

MimeCache::MimeCache(const char* data, size_t size) : mData(data), mSize(size)
{
}

// The cache of the one folder of the desktop's data that has a type
// database; the database is replaced by renaming a new file over the old, so
// the mapping stays whole for the process.
const MimeCache* MimeCache::Shared()
{
	static const MimeCache* const shared = [] () -> const MimeCache* {
		std::string found;
		for (const std::string& folder : DataFolders()) {
			struct stat st;
			if (stat((folder + "/mime").c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
				continue;
			if (!found.empty())
				return nullptr;
			found = folder + "/mime";
		}
		struct stat cache, sources;
		if (found.empty() || stat((found + "/mime.cache").c_str(), &cache) != 0)
			return nullptr;
		if (stat((found + "/packages").c_str(), &sources) == 0
			&& sources.st_mtim.tv_sec > cache.st_mtim.tv_sec)
			return nullptr;
		// Kept for the whole process.
		return Open((found + "/mime.cache").c_str()).release();
	}();
	return shared;
}

std::unique_ptr<const MimeCache> MimeCache::Open(const char* path)
{
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return nullptr;
	struct stat st;
	void* data = MAP_FAILED;
	if (fstat(fd, &st) == 0 && st.st_size >= off_t(HEADER_BYTES))
		data = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
	close(fd);
	if (data == MAP_FAILED)
		return nullptr;
	std::unique_ptr<MimeCache> cache(new MimeCache(static_cast<const char*>(data),
		size_t(st.st_size)));
	if (!cache->Valid())
		return nullptr;
	cache->mLiterals = cache->ReadPatterns(cache->Number(LITERAL_LIST));
	cache->mGlobs = cache->ReadPatterns(cache->Number(GLOB_LIST));
	cache->ReadMagic();
	return cache;
}

MimeCache::~MimeCache()
{
	munmap(const_cast<char*>(mData), mSize);
}

// Version 1.1 or 1.2, every list inside the file.
bool MimeCache::Valid() const
{
	uint16_t major = uint16_t((uint8_t(mData[0]) << 8) | uint8_t(mData[1]));
	uint16_t minor = uint16_t((uint8_t(mData[2]) << 8) | uint8_t(mData[3]));
	if (major != 1 || minor < 1 || minor > 2)
		return false;
	for (uint32_t at = ALIAS_LIST; at <= MAGIC_LIST; at += 4) {
		if (Number(at) == 0 || Number(at) + 4 > mSize)
			return false;
	}
	return true;
}

// Big-endian; 0 outside the file, which every reader takes as an empty list.
// How many entries of a list at first fit inside the file.
uint32_t MimeCache::Fitting(uint32_t count, uint32_t first, uint32_t entryBytes) const
{
	if (first >= mSize)
		return 0;
	return uint32_t(std::min<size_t>(count, (mSize - first) / entryBytes));
}

uint32_t MimeCache::Number(uint32_t offset) const
{
	if (size_t(offset) + 4 > mSize)
		return 0;
	const uint8_t* at = reinterpret_cast<const uint8_t*>(mData + offset);
	return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | at[3];
}

const char* MimeCache::Text(uint32_t offset) const
{
	if (offset >= mSize || std::memchr(mData + offset, '\0', mSize - offset) == nullptr)
		return "";
	return mData + offset;
}

// Literal names or glob patterns: (pattern, type, weight and flags) each.
std::vector<MimeCache::Pattern> MimeCache::ReadPatterns(uint32_t list) const
{
	std::vector<Pattern> patterns;
	const uint32_t count = Number(list);
	for (uint32_t i = 0; i < Fitting(count, list + 4, 12); i++) {
		const uint32_t entry = list + 4 + 12 * i;
		const uint32_t flags = Number(entry + 8);
		const QString pattern = QString::fromUtf8(Text(Number(entry)));
		const bool caseSensitive = (flags & CASE_SENSITIVE) != 0;
		patterns.push_back({caseSensitive ? pattern : pattern.toLower(),
			QString::fromLatin1(Text(Number(entry + 4))), int(flags & WEIGHT_MASK), caseSensitive,
			pattern.size()});
	}
	return patterns;
}

void MimeCache::MatchList(const std::vector<Pattern>& patterns, const QString& name,
	const QString& lower, Globs* globs)
{
	for (const Pattern& pattern : patterns) {
		if (MatchesPattern(pattern.pattern, pattern.caseSensitive ? name : lower))
			globs->Add(pattern.type, pattern.weight, pattern.length);
	}
}

// The suffix tree holds the "*.ext" patterns backwards; a node's leaves (its
// children with character 0) come first and name the types. The longest
// suffix that leads to a leaf wins; the name's first character never takes
// part, so "*.gz" does not match ".gz" itself.
bool MimeCache::MatchSuffix(uint32_t count, uint32_t first, const QString& name, qsizetype at,
	bool caseSensitive, int depth, Globs* globs) const
{
	if (depth > MOST_DEPTH)
		return false;
	const char16_t wanted = name[at].unicode();
	uint32_t low = 0, high = Fitting(count, first, 12);
	while (low < high) {
		const uint32_t middle = low + (high - low) / 2;
		const uint32_t node = first + 12 * middle;
		const char16_t character = char16_t(Number(node));
		if (character < wanted) {
			low = middle + 1;
			continue;
		}
		if (character > wanted) {
			high = middle;
			continue;
		}
		const uint32_t children = Number(node + 4);
		const uint32_t firstChild = Number(node + 8);
		at--;
		if (at > 0 && MatchSuffix(children, firstChild, name, at, caseSensitive, depth + 1, globs))
			return true;
		bool matched = false;
		for (uint32_t i = 0; i < Fitting(children, firstChild, 12); i++) {
			const uint32_t leaf = firstChild + 12 * i;
			if (Number(leaf) != 0)
				break;
			const uint32_t flags = Number(leaf + 8);
			if (caseSensitive || (flags & CASE_SENSITIVE) == 0) {
				globs->Add(QString::fromLatin1(Text(Number(leaf + 4))), int(flags & WEIGHT_MASK),
					name.size() - at);
				matched = true;
			}
		}
		return matched;
	}
	return false;
}

// Literal names first, then the suffix tree (case-insensitive patterns on the
// name in small letters, then every pattern on the name as it is), then the
// other patterns, each only while nothing better matched.
MimeCache::Globs MimeCache::MatchName(const QString& name) const
{
	Globs globs;
	if (name.isEmpty())
		return globs;
	// Lowered once: every list below matches on it.
	const QString lower = name.toLower();
	MatchList(mLiterals, name, lower, &globs);
	if (globs.best.isEmpty()) {
		const uint32_t tree = Number(SUFFIX_TREE);
		const uint32_t roots = Number(tree);
		const uint32_t firstRoot = Number(tree + 4);
		MatchSuffix(roots, firstRoot, lower, lower.size() - 1, false, 0, &globs);
		MatchSuffix(roots, firstRoot, name, name.size() - 1, true, 0, &globs);
	}
	if (globs.best.isEmpty())
		MatchList(mGlobs, name, lower, &globs);
	return globs;
}

// Values of host byte order (word size 2 or 4) are stored big-endian: their
// words are turned round here, once.
std::pair<uint32_t, uint32_t> MimeCache::ReadRules(uint32_t count, uint32_t first, int depth)
{
	const uint32_t at = uint32_t(mRules.size());
	// No more rules than the file has room for, however its lists point.
	if (depth > MOST_DEPTH || first + 32 * size_t(count) > mSize
		|| mRules.size() + count > mSize / 32)
		return {at, 0};
	mRules.resize(mRules.size() + count);
	for (uint32_t i = 0; i < count; i++) {
		const uint32_t rule = first + 32 * i;
		const uint32_t wordSize = Number(rule + 8);
		const uint32_t length = Number(rule + 12);
		const uint32_t valueAt = Number(rule + 16);
		const uint32_t maskAt = Number(rule + 20);
		Rule read{Number(rule), std::max<uint32_t>(Number(rule + 4), 1), {}, {}, 0, 0, 0, 0, 0};
		if (length > 0 && size_t(valueAt) + length <= mSize)
			read.value.assign(mData + valueAt, length);
		// A rule whose bytes lie outside the file never matches.
		if (maskAt != 0 && size_t(maskAt) + length <= mSize)
			read.mask.assign(mData + maskAt, length);
		else if (maskAt != 0)
			read.value.clear();
		const size_t bytes = read.value.size();
		if ((wordSize == 2 || wordSize == 4) && bytes % wordSize == 0) {
			for (size_t word = 0; word < bytes; word += wordSize) {
				std::reverse(read.value.begin() + word, read.value.begin() + word + wordSize);
				if (!read.mask.empty())
					std::reverse(read.mask.begin() + word, read.mask.begin() + word + wordSize);
			}
		}
		if (!read.value.empty()) {
			read.firstMask = read.mask.empty() ? 0xff : uint8_t(read.mask[0]);
			read.first = uint8_t(read.value[0]) & read.firstMask;
			read.key = RarestInText(read.value);
		}
		std::tie(read.firstChild, read.children) = ReadRules(Number(rule + 24),
			Number(rule + 28), depth + 1);
		mRules[at + i] = std::move(read);
	}
	return {at, count};
}

void MimeCache::ReadMagic()
{
	const uint32_t list = Number(MAGIC_LIST);
	const uint32_t count = Number(list);
	const uint32_t first = Number(list + 8);
	for (uint32_t i = 0; i < Fitting(count, first, 16); i++) {
		const uint32_t match = first + 16 * i;
		auto [firstRule, rules] = ReadRules(Number(match + 8), Number(match + 12), 0);
		mMagic.push_back({int(Number(match)), Text(Number(match + 4)), firstRule, rules});
	}
	IndexMagic();
}

void MimeCache::IndexAnywhere(uint32_t entry)
{
	const Magic& magic = mMagic[entry];
	const uint32_t anywhere = uint32_t(mAnywhere.size());
	mAnywhere.push_back(entry);
	for (uint32_t i = magic.firstRule; i < magic.firstRule + magic.rules; i++) {
		const Rule& rule = mRules[i];
		if (rule.value.empty())
			continue;
		const size_t last = size_t(rule.start) + rule.range - 1;
		mByReach.emplace_back(last + rule.value.size(), anywhere);
		if (rule.range == 1)
			mAtOffset.push_back({rule.start, anywhere, rule.first, rule.firstMask});
		else if (rule.mask.empty() && last + rule.key < NEAR_BYTES)
			mNear.push_back({uint32_t(last + rule.key), anywhere, uint8_t(rule.value[rule.key]),
				0xff});
		else
			mAlways.push_back(anywhere);
	}
}

void MimeCache::MarkAnywhere(Bytes* bytes, uint64_t* marks) const
{
	auto mark = [marks](uint32_t anywhere) {
		marks[anywhere / 64] |= uint64_t(1) << (anywhere % 64);
	};
	for (uint32_t anywhere : mAlways)
		mark(anywhere);
	for (const auto& [reach, anywhere] : mByReach) {
		if (reach <= bytes->size)
			break;
		mark(anywhere);
	}
	const unsigned char* const data = reinterpret_cast<const unsigned char*>(bytes->data);
	for (const Need& need : mAtOffset) {
		if (need.at >= bytes->size)
			break;
		if ((data[need.at] & need.mask) == need.byte)
			mark(need.anywhere);
	}
	if (mNear.empty())
		return;
	if (!bytes->indexed)
		bytes->Index();
	for (const Need& need : mNear) {
		if (bytes->firstAt[need.byte] <= need.at)
			mark(need.anywhere);
	}
}

void MimeCache::IndexMagic()
{
	for (uint32_t entry = 0; entry < mMagic.size(); entry++) {
		const Magic& magic = mMagic[entry];
		mMagicOf[magic.type].push_back(entry);
		bool firstByteOnly = true;
		bool accepts[256] = {};
		for (uint32_t i = magic.firstRule; i < magic.firstRule + magic.rules; i++) {
			const Rule& rule = mRules[i];
			if (rule.value.empty())
				continue;
			if (rule.start != 0 || rule.range != 1) {
				firstByteOnly = false;
				break;
			}
			for (unsigned byte = 0; byte < 256; byte++)
				accepts[byte] = accepts[byte] || (byte & rule.firstMask) == rule.first;
		}
		if (!firstByteOnly) {
			IndexAnywhere(entry);
			continue;
		}
		for (unsigned byte = 0; byte < 256; byte++) {
			if (accepts[byte])
				mByFirstByte[byte].push_back(entry);
		}
	}
	std::sort(mAtOffset.begin(), mAtOffset.end(),
		[](const Need& a, const Need& b) { return a.at < b.at; });
	std::sort(mByReach.rbegin(), mByReach.rend());
}

namespace {

// Whether value is at an offset from start to last of data (last + its
// length inside the data): by its byte at key, then the whole. Not memmem,
// whose set-up costs more than most of these short searches.
bool FindValue(const char* data, size_t start, size_t last, const std::string& value,
	size_t key)
{
	const char* at = data + start + key;
	const char* const end = data + last + key + 1;
	while (at < end) {
		at = static_cast<const char*>(std::memchr(at, value[key], size_t(end - at)));
		if (at == nullptr)
			return false;
		if (std::memcmp(at - key, value.data(), value.size()) == 0)
			return true;
		at++;
	}
	return false;
}

}  // namespace

void MimeCache::Bytes::Index()
{
	indexed = true;
	std::fill(std::begin(firstAt), std::end(firstAt), NEAR_BYTES);
	for (size_t i = std::min<size_t>(size, NEAR_BYTES); i-- > 0;) {
		uint16_t& first = firstAt[uint8_t(data[i])];
		nextAt[i] = first;
		first = uint16_t(i);
	}
}

// The rule's value (masked, when a mask is given) at any offset of its
// range; one that looks past the bytes sets their cut. Most rules are
// turned down by their first byte.
bool MimeCache::MatchRule(const Rule& rule, Bytes* bytes) const
{
	const char* const data = bytes->data;
	const size_t size = bytes->size;
	const size_t length = rule.value.size();
	if (length == 0)
		return false;
	if (size_t(rule.start) + rule.range - 1 + length > size)
		bytes->cut = true;
	if (rule.start >= size || size - rule.start < length)
		return false;
	const size_t start = rule.start;
	const size_t last = std::min<size_t>(start + rule.range - 1, size - length);
	if (!rule.mask.empty()) {
		for (size_t offset = start; offset <= last; offset++) {
			if ((uint8_t(data[offset]) & rule.firstMask) != rule.first)
				continue;
			size_t j = 1;
			while (j < length && ((uint8_t(data[offset + j]) ^ uint8_t(rule.value[j]))
					& uint8_t(rule.mask[j])) == 0)
				j++;
			if (j == length)
				return true;
		}
		return false;
	}
	if (last == start) {
		return uint8_t(data[start]) == rule.first
			&& std::memcmp(data + start + 1, rule.value.data() + 1, length - 1) == 0;
	}
	if (length == 1)
		return std::memchr(data + start, rule.first, last - start + 1) != nullptr;
	const size_t key = rule.key;
	if (last + key >= NEAR_BYTES)
		return FindValue(data, start, last, rule.value, key);
	// Near the start, only where the value's key byte is.
	if (!bytes->indexed)
		bytes->Index();
	const char* const value = rule.value.data();
	for (size_t at = bytes->firstAt[uint8_t(value[key])]; at <= last + key;
			at = bytes->nextAt[at]) {
		if (at >= start + key && std::memcmp(data + at - key, value, length) == 0)
			return true;
	}
	return false;
}

// Each rule in turn; a rule that matches needs one of its children to
// match too.
bool MimeCache::MatchRules(uint32_t first, uint32_t count, Bytes* bytes) const
{
	for (uint32_t i = first; i < first + count; i++) {
		const Rule& rule = mRules[i];
		if (MatchRule(rule, bytes) && (rule.children == 0
				|| MatchRules(rule.firstChild, rule.children, bytes)))
			return true;
	}
	return false;
}

// The entries come highest priority first: the first that matches names the
// type. Only those that can match the first byte, and those that look
// elsewhere, are tried.
size_t MimeCache::MatchMagic(Bytes* bytes, bool whole) const
{
	const std::vector<uint32_t>& byFirst = mByFirstByte[uint8_t(bytes->data[0])];
	thread_local std::vector<uint64_t> marks;
	marks.assign((mAnywhere.size() + 63) / 64, 0);
	MarkAnywhere(bytes, marks.data());
	// The marked others in order, by their bits.
	size_t word = 0;
	auto nextMarked = [&]() -> size_t {
		while (word < marks.size() && marks[word] == 0)
			word++;
		if (word == marks.size())
			return mAnywhere.size();
		const size_t anywhere = word * 64 + size_t(__builtin_ctzll(marks[word]));
		marks[word] &= marks[word] - 1;
		return anywhere;
	};
	size_t a = 0;
	size_t b = nextMarked();
	while (a < byFirst.size() || b < mAnywhere.size()) {
		uint32_t entry;
		if (b == mAnywhere.size() || (a < byFirst.size() && byFirst[a] < mAnywhere[b]))
			entry = byFirst[a++];
		else {
			entry = mAnywhere[b];
			b = nextMarked();
		}
		const Magic& magic = mMagic[entry];
		bytes->cut = false;
		if (MatchRules(magic.firstRule, magic.rules, bytes)) {
			bytes->cut = false;
			return entry;
		}
		if (bytes->cut && !whole)
			return mMagic.size();
	}
	bytes->cut = false;
	return mMagic.size();
}

const char* MimeCache::Sniff(const char* data, size_t size, bool whole, int* accuracy) const
{
	if (size == 0) {
		*accuracy = 100;
		return EMPTY_TYPE;
	}
	*accuracy = 0;
	Bytes bytes(data, size);
	const size_t entry = MatchMagic(&bytes, whole);
	if (bytes.cut)
		return nullptr;
	if (entry < mMagic.size()) {
		*accuracy = mMagic[entry].priority;
		return mMagic[entry].type;
	}
	if (LooksLikeText(data, size)) {
		*accuracy = 5;
		return TEXT_TYPE;
	}
	return UNKNOWN_TYPE;
}

bool MimeCache::HasMagic(const char* type) const
{
	return mMagicOf.count(std::string_view(type)) > 0;
}

bool MimeCache::MatchesMagicOf(const char* type, const char* data, size_t size) const
{
	const auto found = mMagicOf.find(std::string_view(type));
	if (found == mMagicOf.end())
		return false;
	Bytes bytes(data, size);
	return std::any_of(found->second.begin(), found->second.end(), [&](uint32_t entry) {
		return MatchRules(mMagic[entry].firstRule, mMagic[entry].rules, &bytes);
	});
}

uint32_t MimeCache::Lookup(uint32_t list, const char* name) const
{
	uint32_t low = 0, high = Fitting(Number(list), list + 4, 8);
	while (low < high) {
		const uint32_t middle = low + (high - low) / 2;
		const uint32_t entry = list + 4 + 8 * middle;
		const int order = std::strcmp(Text(Number(entry)), name);
		if (order == 0)
			return Number(entry + 4);
		if (order < 0)
			low = middle + 1;
		else
			high = middle;
	}
	return 0;
}

QString MimeCache::Unalias(const QString& type) const
{
	const uint32_t alias = Lookup(Number(ALIAS_LIST), type.toLatin1().constData());
	return alias != 0 ? QString::fromLatin1(Text(alias)) : type;
}

// The parents the database names; without any, the ones every type has: text
// types come from text/plain, all that can be stored in a file from
// application/octet-stream.
QStringList MimeCache::Parents(const QString& type) const
{
	QStringList parents;
	if (const uint32_t at = Lookup(Number(PARENT_LIST), type.toLatin1().constData())) {
		for (uint32_t i = 0, count = Fitting(Number(at), at + 4, 4); i < count; i++)
			parents.append(QString::fromLatin1(Text(Number(at + 4 + 4 * i))));
	}
	if (!parents.isEmpty())
		return parents;
	const QString group = type.left(type.indexOf(u'/'));
	if (group == u"text" && type != QLatin1String(TEXT_TYPE))
		parents.append(QString::fromLatin1(TEXT_TYPE));
	else if (group != u"inode" && group != u"all" && group != u"fonts" && group != u"print"
		&& group != u"uri" && type != QLatin1String(UNKNOWN_TYPE))
		parents.append(QString::fromLatin1(UNKNOWN_TYPE));
	return parents;
}

bool MimeCache::Inherits(const char* type, const char* parent) const
{
	return InheritsType(QString::fromLatin1(type), QString::fromLatin1(parent));
}

bool MimeCache::InheritsType(const QString& type, const QString& parent) const
{
	const QString wanted = Unalias(parent);
	QStringList toCheck{Unalias(type)};
	for (int checked = 0; !toCheck.isEmpty() && checked < MOST_DEPTH * 4; checked++) {
		const QString next = toCheck.takeLast();
		if (next == wanted)
			return true;
		for (const QString& up : Parents(next))
			toCheck.append(Unalias(up));
	}
	return false;
}

const char* MimeCache::TypeOfData(const char* data, size_t size, bool whole) const
{
	int accuracy = 0;
	return Sniff(data, size, whole, &accuracy);
}

// The name first: when it names one type, that is the answer. Otherwise the
// bytes decide among the name's types (a type of the name that is the bytes'
// type or inherits from it), or alone when the name says nothing; else the
// name's best types in order, else nothing.

std::string MimeCache::TypeOf(const char* name, const TReadStart& readStart) const
{
	const Globs globs = MatchName(QFile::decodeName(name));
	if (globs.all.size() == 1)
		return globs.all.first().toStdString();
	char data[DATA_BYTES];
	ssize_t read = readStart(data, sizeof(data));
	if (read >= 0) {
		int accuracy = 0;
		const QString sniffed = QString::fromLatin1(Sniff(data, size_t(read), true, &accuracy));
		if (accuracy > 0) {
			if (globs.best.contains(sniffed))
				return sniffed.toStdString();
			for (const QString& type : globs.all) {
				if (InheritsType(type, sniffed))
					return type.toStdString();
			}
			if (globs.all.isEmpty())
				return sniffed.toStdString();
		}
	}
	if (globs.all.size() > 1) {
		QStringList best = globs.best;
		best.sort();
		return best.first().toStdString();
	}
	return UNKNOWN_TYPE;
}
