/*
 * Holds the shared MIME type cache against Qt's own database: small files with telling names and
 * bytes are written to a temporary folder, both sides are asked for the type, and the answers must
 * agree. The cache is given a file name and a callback that fetches bytes, so the later tests need
 * no real file to ask about: one passes a callback that fails, another opens damaged copies of the
 * system's cache. Without a cache on the machine the tests skip instead of failing.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QMimeDatabase>
#include <QMimeType>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/MimeCache.h"
#include "tests/common/ContentSamples.h"

namespace {

std::string TypeOf(const MimeCache* cache, const std::string& path)
{
	// The callback borrows this descriptor, so it may be closed only after the cache has answered.
	// A failed open is passed on as a read that gives -1, which leaves the cache with the name
	// alone.
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	std::string type = cache->TypeOf(path.substr(path.rfind('/') + 1).c_str(),
		[fd](char* buffer, size_t size) { return fd >= 0 ? pread(fd, buffer, size, 0) : -1; });
	if (fd >= 0)
		close(fd);
	return type;
}

std::string QtTypeOf(const std::string& path)
{
	return QMimeDatabase().mimeTypeForFile(QString::fromStdString(path)).name().toStdString();
}

struct Named {
	const char* name;
	QByteArray bytes;
};

}  // namespace

// The cache answers as QMimeDatabase does: a literal name, the longest and
// heaviest suffix, case that counts or not, glob patterns, names that several
// types claim (the bytes decide, else the best name), no name at all (the
// bytes alone, text or not), an empty file.
TEST(MimeCache, NamesAndBytesGiveQtsTypes)
{
	const MimeCache* cache = MimeCache::Shared();
	if (cache == nullptr)
		GTEST_SKIP() << "no shared type cache on this machine";
	QTemporaryDir dir;
	ASSERT_TRUE(dir.isValid());
	const std::string folder = dir.path().toStdString();
	// The literal is split because E is a hex digit and would join the \x7f escape. The length 20
	// keeps the NULs, at which a plain C string would end.
	const QByteArray elf("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3e\0", 20);
	const std::vector<Named> files = {
		{"Makefile", "all:\n\ttrue\n"},
		{"makefile", "all:\n"},
		{"archive.tar.gz", "\x1f\x8b\x08\0\0\0\0\0"},
		{"IMAGE.GIF", "GIF89a"},
		{"main.C", "int main() {}\n"},
		{"main.c", "int main() {}\n"},
		{"tool.py", "import os\n"},
		{"tool3.py", "#!/usr/bin/python3\nimport os\n"},
		{"page.html", "<!DOCTYPE html><html></html>\n"},
		{"strict.html", "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"></html>\n"},
		{"key.asc", "-----BEGIN PGP PUBLIC KEY BLOCK-----\n"},
		{"notes.asc", "plain words\n"},
		{"module.mod", "\x01\x02\x03\x04"},
		{"schema.json", "{\"$schema\": \"x\"}\n"},
		{"unit.service", "[Unit]\nDescription=x\n"},
		{"README", "Read me.\n"},
		{"README.md", "# Read me\n"},
		{"libc.so.6", elf},
		{"noname", elf},
		{"words", "just some words\n"},
		{"binary", QByteArray("\x01\x02\x03\x00\xff", 5)},
		{"empty", ""},
		{"empty.txt", ""},
		{".gz", "\x1f\x8b\x08\0"},
		{"caf\xc3\xa9.TXT", "words\n"},
		{"callgrind.out.1234", "events: Ir\n"},
	};
	for (const Named& file : files) {
		const std::string path = folder + "/" + file.name;
		QFile out(QString::fromStdString(path));
		ASSERT_TRUE(out.open(QIODevice::WriteOnly));
		out.write(file.bytes);
		// Closing flushes QFile's buffer; before that the two lookups could find an empty or
		// partial file.
		out.close();
		EXPECT_EQ(TypeOf(cache, path), QtTypeOf(path)) << file.name;
	}
	for (const ContentSample& sample : ContentSamples()) {
		ASSERT_TRUE(WriteContentSample(folder, sample)) << sample.name;
		EXPECT_EQ(TypeOf(cache, folder + "/" + sample.name), QtTypeOf(folder + "/" + sample.name))
			<< sample.name;
	}
}

// A file whose bytes cannot be read is named by its name alone.
TEST(MimeCache, UnreadableBytesLeaveTheName)
{
	const MimeCache* cache = MimeCache::Shared();
	if (cache == nullptr)
		GTEST_SKIP() << "no shared type cache on this machine";
	auto unreadable = [](char*, size_t) { return ssize_t(-1); };
	EXPECT_EQ(cache->TypeOf("photo.png", unreadable), "image/png");
	// With no suffix and no bytes there is nothing to go by, hence the general binary type.
	EXPECT_EQ(cache->TypeOf("program", unreadable), "application/octet-stream");
}

// A cache cut short or filled with noise is refused or answers without
// reading past its end.
TEST(MimeCache, ABrokenCacheIsRefusedOrReadSafely)
{
	QFile system("/usr/share/mime/mime.cache");
	if (!system.open(QIODevice::ReadOnly))
		GTEST_SKIP() << "no shared type cache on this machine";
	const QByteArray whole = system.readAll();
	QTemporaryDir dir;
	ASSERT_TRUE(dir.isValid());
	QByteArray noise = whole;
	// The first 40 bytes stay as they are; from there on every seventh byte changes, so offset 40
	// gets the low byte of 1240, which is 216. Writing detaches noise from whole, so the cuts
	// below are still made from the unchanged data.
	for (qsizetype i = 40; i < noise.size(); i += 7)
		noise[i] = char(i * 31);
	const std::vector<QByteArray> broken = {whole.left(3), whole.left(40), whole.left(5000),
		whole.left(whole.size() / 2), noise};
	const QByteArray elf("\x7f" "ELF\x02\x01\x01\0", 8);
	int index = 0;
	for (const QByteArray& bytes : broken) {
		const std::string path = dir.path().toStdString() + "/cache" + std::to_string(index++);
		QFile out(QString::fromStdString(path));
		ASSERT_TRUE(out.open(QIODevice::WriteOnly));
		out.write(bytes);
		out.close();
		std::unique_ptr<const MimeCache> cache = MimeCache::Open(path.c_str());
		// A refusal passes as well; a cache that does open must still give a name.
		if (cache == nullptr)
			continue;
		for (const char* name : {"a.txt", "archive.tar.gz", "Makefile", "noname", "x.C"}) {
			std::string type = cache->TypeOf(name, [&](char* buffer, size_t size) {
				// The buffer is the cache's own, so at most size bytes go into it: asked for 4
				// this copies 4, asked for 4096 it copies the 8 there are.
				size_t length = std::min(size, size_t(elf.size()));
				std::copy(elf.constData(), elf.constData() + length, buffer);
				return ssize_t(length);
			});
			// Which type comes out is left open, since damaged tables can name another one.
			EXPECT_FALSE(type.empty()) << name;
		}
	}
}
