#include "platform/storage/ContentType.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/MimeCache.h"
#include "platform/storage/StorageDefs.h"
#include "platform/storage/TypeAliases.h"

namespace {

// What the database names when no magic rule matched (binary, text) or when
// there was nothing to look at: every file of its kind is one of these.
const char* const GENERIC_TYPES[] = {"application/octet-stream", "text/plain",
	"application/x-zerosize"};

const char MAGIC_HEADER[] = "MIME-Magic\0\n";
const size_t MAGIC_HEADER_SIZE = sizeof(MAGIC_HEADER) - 1;

// A decimal number at pos, which moves past it; false when there is none.
bool ReadNumber(const QByteArray& data, qsizetype* pos, size_t* value)
{
	qsizetype at = *pos;
	size_t number = 0;
	while (at < data.size() && data[at] >= '0' && data[at] <= '9')
		number = std::min<size_t>(number * 10 + size_t(data[at++] - '0'), ContentType::MOST_BYTES);
	if (at == *pos)
		return false;
	*pos = at;
	*value = number;
	return true;
}

// What the desktop's magic rules tell beyond the type they give, which Qt
// reads from the same database but does not hand out: how far into a file
// they look, and each type's first tests (those of indent 0), by which types
// that the same bytes may give are told (any ELF file is
// application/x-executable and, by one test of both, application/x-sharedlib).
struct MagicRules {
	size_t reach = 0;
	std::unordered_map<std::string, std::set<std::string>> firstTests;
};

// Reads one "magic" file of shared-mime-info's format: "[priority:type]"
// lines, then rule lines "[indent]>offset=LLvalue[&mask][~size][+range]"
// whose value (and mask) is LL bytes long (big-endian) and may hold any
// byte, a newline too, so the lines are read by their lengths. A file not of
// that format adds nothing; a rule that does not parse ends the reading with
// what was found so far.
void ReadMagicFile(const QByteArray& data, MagicRules* rules)
{
	if (!data.startsWith(QByteArray(MAGIC_HEADER, MAGIC_HEADER_SIZE)))
		return;
	std::set<std::string>* tests = nullptr;
	qsizetype pos = qsizetype(MAGIC_HEADER_SIZE);
	while (pos < data.size()) {
		if (data[pos] == '[') {
			qsizetype colon = data.indexOf(':', pos);
			qsizetype end = data.indexOf("]\n", pos);
			if (end < 0 || colon < 0 || colon > end)
				break;
			tests = &rules->firstTests[data.mid(colon + 1, end - colon - 1).toStdString()];
			pos = end + 2;
			continue;
		}
		qsizetype arrow = data.indexOf('>', pos);
		size_t offset = 0;
		if (arrow < 0)
			break;
		const bool first = arrow == pos;
		const qsizetype start = arrow;
		pos = arrow + 1;
		if (!ReadNumber(data, &pos, &offset) || pos + 3 > data.size() || data[pos] != '=')
			break;
		size_t length = (size_t(uchar(data[pos + 1])) << 8) | uchar(data[pos + 2]);
		pos += 3 + qsizetype(length);
		if (pos < data.size() && data[pos] == '&')
			pos += 1 + qsizetype(length);
		size_t ignored = 0;
		if (pos < data.size() && data[pos] == '~') {
			pos++;
			ReadNumber(data, &pos, &ignored);
		}
		size_t range = 1;
		if (pos < data.size() && data[pos] == '+') {
			pos++;
			if (!ReadNumber(data, &pos, &range) || range == 0)
				break;
		}
		if (pos >= data.size() || data[pos] != '\n')
			break;
		if (first && tests != nullptr)
			tests->insert(data.mid(start, pos - start).toStdString());
		pos++;
		rules->reach = std::max(rules->reach, offset + range - 1 + length);
	}
}

MagicRules ReadMagicRules()
{
	MagicRules rules;
	const QStringList files = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
		QStringLiteral("mime/magic"));
	for (const QString& path : files) {
		QFile file(path);
		if (file.open(QIODevice::ReadOnly))
			ReadMagicFile(file.readAll(), &rules);
	}
	rules.reach = std::min(rules.reach > 0 ? rules.reach : ContentType::FALLBACK_BYTES,
		ContentType::MOST_BYTES);
	return rules;
}

const MagicRules& Magic()
{
	static const MagicRules rules = ReadMagicRules();
	return rules;
}

// Whether the two types' rules share a first test: the bytes that give one
// may give the other.
bool ShareMagic(const std::string& one, const std::string& other)
{
	const auto& tests = Magic().firstTests;
	const auto a = tests.find(one);
	const auto b = tests.find(other);
	if (a == tests.end() || b == tests.end())
		return false;
	return std::any_of(a->second.begin(), a->second.end(),
		[&](const std::string& test) { return b->second.count(test) > 0; });
}

const char TEXT_TYPE[] = "text/plain";

void LowerInPlace(std::string* text)
{
	for (char& c : *text) {
		if (c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
	}
}

std::string Lower(const char* text)
{
	std::string lower(text);
	LowerInPlace(&lower);
	return lower;
}

// Whether type is parent or inherits from it, by the compiled cache where
// there is one (QMimeDatabase answers under its lock).
bool Inherits(const char* type, const char* parent)
{
	if (const MimeCache* cache = MimeCache::Shared())
		return cache->Inherits(type, parent);
	QMimeDatabase database;
	return database.mimeTypeForName(QString::fromUtf8(type)).inherits(QString::fromUtf8(parent));
}

// Kinds the database does not relate, though the first is a kind of the
// second: a CA's certificate (the names .crt and .pem give it) is stored as
// every certificate is, and its bytes show application/pkix-cert.
const std::pair<const char*, const char*> KINDRED[] = {
	{"application/x-x509-ca-cert", "application/pkix-cert"},
};

// Every name and alias the database knows, to its type's own name; once as
// written and once in small letters. Built once, then only read.
struct TypeNames {
	std::unordered_map<std::string, std::string> exact;
	std::unordered_map<std::string, std::string> folded;

	TypeNames()
	{
		for (const std::vector<std::string>& group : TypeAliases::Groups()) {
			for (const std::string& name : group)
				Add(name, group.front());
		}
	}

	void Add(const std::string& key, const std::string& name)
	{
		exact.emplace(key, name);
		folded.emplace(Lower(key.c_str()), name);
	}
};

const TypeNames& Names()
{
	static const TypeNames names;
	return names;
}

// Once the kernel refused O_NOATIME (files of another owner, without the right
// to pass over that), it is no longer asked for: one open a file.
std::atomic<bool> GNoAtimeRefused{false};

int OpenForReading(const BDirectory* folder, const BEntry* entry)
{
	// Non-blocking, so a FIFO put in the file's place cannot stall the walk.
	const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
	auto open = [&](int extra) {
		return folder != nullptr ? folder->OpenIn(entry->Name(), flags | extra)
			: ::open(entry->Path(), flags | extra);
	};
	if (!GNoAtimeRefused.load(std::memory_order_relaxed)) {
		int fd = open(O_NOATIME);
		if (fd >= 0 || errno != EPERM)
			return fd;
		GNoAtimeRefused.store(true, std::memory_order_relaxed);
	}
	return open(0);
}

}  // namespace

size_t ContentType::BytesNeeded()
{
	return Magic().reach;
}

namespace {

// Reads on until size reaches want or the file ends. A regular file gives
// less than was asked for only at its end, so that ends the reading too (a
// FIFO put in its place gives what it has): one read for most files.
status_t ReadUpTo(int fd, char* buffer, size_t want, size_t* size)
{
	while (*size < want) {
		const size_t asked = want - *size;
		const ssize_t got = read(fd, buffer + *size, asked);
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
			return status_from_errno(errno);
		*size += size_t(got);
		if (size_t(got) < asked)
			break;
	}
	return B_OK;
}

const char* Definite(const char* type)
{
	for (const char* generic : GENERIC_TYPES) {
		if (std::strcmp(type, generic) == 0)
			return "";
	}
	return type;
}

// What the first bytes show, with the cache: the type tried first when its
// own rules match, else the first entry that matches, reading on to the
// rules' reach only when one that could still decide looks past the start.
status_t ShownByCache(const MimeCache* cache, int fd, char* buffer, const char* tryFirst,
	size_t* size, const char** shown)
{
	const size_t needed = ContentType::BytesNeeded();
	const size_t first = std::min(ContentType::FIRST_BYTES, needed);
	status_t status = ReadUpTo(fd, buffer, first, size);
	if (status != B_OK || *size == 0)
		return status;
	if (tryFirst != nullptr && cache->MatchesMagicOf(tryFirst, buffer, *size)) {
		*shown = tryFirst;
		return B_OK;
	}
	*shown = cache->TypeOfData(buffer, *size, *size < first || first == needed);
	if (*shown != nullptr)
		return B_OK;
	status = ReadUpTo(fd, buffer, needed, size);
	if (status == B_OK)
		*shown = cache->TypeOfData(buffer, *size, true);
	return status;
}

}  // namespace

status_t ContentType::Detect(const BDirectory* folder, const BEntry* entry, std::string* type,
	size_t* bytesRead, bool* byWords, const char* tryFirst)
{
	if (bytesRead != nullptr)
		*bytesRead = 0;
	if (byWords != nullptr)
		*byWords = false;
	type->clear();
	if (entry == nullptr || entry->InitCheck() != B_OK)
		return entry == nullptr ? B_BAD_VALUE : entry->InitCheck();
	const int fd = OpenForReading(folder, entry);
	if (fd < 0)
		return status_from_errno(errno);
	thread_local std::vector<char> buffer;
	buffer.resize(BytesNeeded());
	size_t size = 0;
	const char* shown = nullptr;
	const MimeCache* cache = MimeCache::Shared();
	// QMimeDatabase is given all that its rules may look at.
	const status_t status = cache != nullptr
		? ShownByCache(cache, fd, buffer.data(), tryFirst, &size, &shown)
		: ReadUpTo(fd, buffer.data(), buffer.size(), &size);
	close(fd);
	if (bytesRead != nullptr)
		*bytesRead = size;
	if (status != B_OK)
		return status;
	if (shown != nullptr)
		*type = Definite(shown);
	else if (size > 0)
		*type = OfData(buffer.data(), size);
	if (byWords != nullptr)
		*byWords = OpensByWords(buffer.data(), size);
	return B_OK;
}

bool ContentType::OpensByWords(const char* data, size_t size)
{
	size_t at = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
	while (at < size && (data[at] == ' ' || data[at] == '\t' || data[at] == '\n'
			|| data[at] == '\r'))
		at++;
	auto opensWith = [&](const char* text) {
		const size_t length = std::strlen(text);
		return size - at >= length && std::memcmp(data + at, text, length) == 0;
	};
	if (opensWith("#!") || opensWith("<?"))
		return false;
	return !opensWith("<!") || opensWith("<!--");
}

// The desktop's compiled cache answers as QMimeDatabase does, and every
// walking thread at once; QMimeDatabase holds one lock of the process.
std::string ContentType::OfData(const char* data, size_t size)
{
	if (size == 0)
		return std::string();
	if (const MimeCache* cache = MimeCache::Shared())
		return Definite(cache->TypeOfData(data, size));
	QMimeDatabase database;
	return Definite(database.mimeTypeForData(QByteArray::fromRawData(data, qsizetype(size)))
		.name().toUtf8().constData());
}

const char* ContentType::KnownName(const char* stored, bool caseSensitive)
{
	const auto& names = caseSensitive ? Names().exact : Names().folded;
	thread_local std::string key;
	key = stored;
	if (!caseSensitive)
		LowerInPlace(&key);
	const auto known = names.find(key);
	return known != names.end() ? known->second.c_str() : nullptr;
}

ContentType::TAgreement ContentType::Agreement(const char* stored, const char* content,
	bool caseSensitive, bool byWords)
{
	const char* own = KnownName(stored, caseSensitive);
	if (own == nullptr) {
		const bool same = caseSensitive ? std::strcmp(stored, content) == 0
			: Lower(stored) == Lower(content);
		return same ? eRelated : eDiffers;
	}
	if (std::strcmp(own, content) == 0 || Inherits(content, own) || Inherits(own, content))
		return eRelated;
	for (const auto& [kind, of] : KINDRED) {
		if ((std::strcmp(own, kind) == 0 && std::strcmp(content, of) == 0)
			|| (std::strcmp(own, of) == 0 && std::strcmp(content, kind) == 0))
			return eKindred;
	}
	if (byWords && Inherits(own, TEXT_TYPE) && Inherits(content, TEXT_TYPE))
		return eWordsOnly;
	return ShareMagic(own, content) ? eSharedTest : eDiffers;
}

bool ContentType::Fits(const char* stored, const char* content, bool caseSensitive,
	bool byWords)
{
	return Agreement(stored, content, caseSensitive, byWords) != eDiffers;
}
