#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <string>

#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/ContentType.h"
#include "platform/storage/MimeCache.h"
#include "tests/common/ContentSamples.h"
#include "tests/common/LoopMount.h"

namespace {

// The samples on a loop-mounted ext4 of their own (as root), else in a
// temporary folder.
class ContentTypeTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (geteuid() == 0) {
			mVolume.reset(new Mount(mDir, "content", nullptr, "ext4", nullptr, "16M"));
			ASSERT_TRUE(mVolume->Mounted());
			mFolder = mVolume->Point();
		} else {
			mFolder = mDir.path().toStdString();
		}
		for (const ContentSample& sample : ContentSamples())
			ASSERT_TRUE(WriteContentSample(mFolder, sample)) << sample.name;
	}

	std::string Detect(const char* name, size_t* bytesRead = nullptr, bool* byWords = nullptr,
		const char* tryFirst = nullptr)
	{
		BDirectory folder(mFolder.c_str());
		BEntry entry(&folder, name);
		std::string type = "unset";
		EXPECT_EQ(ContentType::Detect(&folder, &entry, &type, bytesRead, byWords, tryFirst), B_OK)
			<< name;
		return type;
	}

	// Whether the stored type passes as the scan judges it: its own magic
	// tried first, then the agreement with what the bytes show.
	bool Passes(const char* name, const std::string& stored, bool caseSensitive)
	{
		bool byWords = false;
		const std::string content = Detect(name, nullptr, &byWords,
			ContentType::KnownName(stored.c_str(), caseSensitive));
		return content.empty()
			|| ContentType::Fits(stored.c_str(), content.c_str(), caseSensitive, byWords);
	}

	QTemporaryDir mDir;
	std::unique_ptr<Mount> mVolume;
	std::string mFolder;
};

}  // namespace

// Each file's bytes name its type, and its own type, an alias and a parent
// agree with them while a type of another kind does not; files whose bytes
// show nothing definite (empty, plain text) are never held against.
TEST_F(ContentTypeTest, TheBytesJudgeTheStoredTypeOfEachKindOfFile)
{
	for (const ContentSample& sample : ContentSamples()) {
		SCOPED_TRACE(sample.name);
		const std::string content = Detect(sample.name);
		EXPECT_EQ(content, sample.content);
		if (content.empty())
			continue;
		for (const std::string& stored : AgreeingTypes(sample)) {
			EXPECT_TRUE(Passes(sample.name, stored, false)) << stored;
			EXPECT_TRUE(Passes(sample.name, stored, true)) << stored;
		}
		EXPECT_FALSE(Passes(sample.name, sample.wrong, false));
	}
	// Bytes that the stored type's own rules match show that type.
	EXPECT_EQ(Detect("page.xhtml", nullptr, nullptr, "text/html"), "text/html");
	EXPECT_EQ(Detect("page.xhtml", nullptr, nullptr, "image/png"), "application/xhtml+xml");
	// A type that inherits from the content's: an SVG picture shown as XML.
	EXPECT_TRUE(ContentType::Fits("image/svg+xml", "application/xml", false));
	EXPECT_FALSE(ContentType::Fits("text/x-unknown-thing", "image/png", false));
	// Words or a tag in a text cannot tell its language, an opening "#!" or
	// declaration can; and what the same bytes may give agrees: a library
	// shows as an executable.
	EXPECT_TRUE(ContentType::Fits("application/javascript", "application/x-perl", false, true));
	EXPECT_FALSE(ContentType::Fits("application/javascript", "application/x-perl", false, false));
	EXPECT_TRUE(ContentType::Fits("text/markdown", "text/x-matlab", false, true));
	EXPECT_FALSE(ContentType::Fits("image/png", "text/x-matlab", false, true));
	EXPECT_TRUE(ContentType::OpensByWords("'use strict';\nfunction f() {}\n", 30));
	EXPECT_FALSE(ContentType::OpensByWords("\xEF\xBB\xBF  <?xml version", 20));
	EXPECT_FALSE(ContentType::OpensByWords("\n#!/bin/sh\n", 11));
	EXPECT_FALSE(ContentType::OpensByWords("<!DOCTYPE html>", 15));
	EXPECT_TRUE(ContentType::OpensByWords("<!-- notes -->", 14));
	EXPECT_TRUE(ContentType::OpensByWords("<h1>Tool</h1>", 13));
	EXPECT_TRUE(ContentType::Fits("application/x-sharedlib", "application/x-executable", false));
}

TEST_F(ContentTypeTest, LetterCaseCountsOnlyInTheCaseSensitiveMode)
{
	EXPECT_TRUE(ContentType::Fits("Image/PNG", "image/png", false));
	EXPECT_FALSE(ContentType::Fits("Image/PNG", "image/png", true));
	EXPECT_TRUE(ContentType::Fits("APPLICATION/X-GZIP", "application/gzip", false));
	EXPECT_FALSE(ContentType::Fits("APPLICATION/X-GZIP", "application/gzip", true));
}

// The bytes read are the first FIRST_BYTES, and more up to what the magic
// rules can reach only where a rule that could still decide looks further
// (a DTS-HD sound's second mark); never the whole file. Reading leaves the
// access time as it was.
TEST_F(ContentTypeTest, ReadsOnlyTheBytesTheRulesReachAndLeavesTheAccessTime)
{
	const size_t needed = ContentType::BytesNeeded();
	const size_t first = std::min(needed, ContentType::FIRST_BYTES);
	EXPECT_GT(needed, 256u);
	EXPECT_LE(needed, ContentType::MOST_BYTES);
	const std::string big = mFolder + "/big.gz";
	ASSERT_TRUE(ContentSampleFiles::WriteBytes(big, QByteArray("\x1f\x8b\x08", 3)
		+ QByteArray(int(needed) * 4, 'x')));
	const struct timespec old[2] = {{1000000000, 0}, {UTIME_OMIT, 0}};
	ASSERT_EQ(utimensat(AT_FDCWD, big.c_str(), old, 0), 0);

	size_t bytesRead = 0;
	EXPECT_EQ(Detect("big.gz", &bytesRead), "application/gzip");
	EXPECT_EQ(bytesRead, first);
	Detect("run.sh", &bytesRead);
	EXPECT_EQ(bytesRead, 21u) << "a small file is read whole";
	if (needed > 10004 && MimeCache::Shared() != nullptr) {
		const QByteArray dts("\x7f\xfe\x80\x01", 4);
		QByteArray hd = dts + QByteArray(int(needed) * 2, '\0');
		hd.replace(10000, 4, QByteArray("\x64\x58\x20\x25", 4));
		ASSERT_TRUE(ContentSampleFiles::WriteBytes(mFolder + "/sound.dtshd", hd));
		ASSERT_TRUE(ContentSampleFiles::WriteBytes(mFolder + "/sound.dts",
			dts + QByteArray(int(needed) * 2, '\0')));
		EXPECT_EQ(Detect("sound.dtshd", &bytesRead), "audio/vnd.dts.hd");
		EXPECT_EQ(bytesRead, needed);
		EXPECT_EQ(Detect("sound.dts", &bytesRead), "audio/vnd.dts");
		EXPECT_EQ(bytesRead, needed);
	}
	struct stat st;
	ASSERT_EQ(stat(big.c_str(), &st), 0);
	EXPECT_EQ(st.st_atim.tv_sec, 1000000000) << "the access time moved";
}

// Links are not followed, and a file that cannot be opened says why.
TEST_F(ContentTypeTest, NeverFollowsALinkAndTellsWhatCannotBeRead)
{
	ASSERT_EQ(symlink((mFolder + "/picture.png").c_str(), (mFolder + "/link.png").c_str()), 0);
	BDirectory folder(mFolder.c_str());
	BEntry link(&folder, "link.png");
	std::string type;
	EXPECT_NE(ContentType::Detect(&folder, &link, &type), B_OK);
	EXPECT_EQ(type, "");
	BEntry gone(&folder, "gone.png");
	EXPECT_EQ(ContentType::Detect(&folder, &gone, &type), B_ENTRY_NOT_FOUND);
	// By its path alone, without the folder, as a single file is checked.
	BEntry alone((mFolder + "/photo.jpg").c_str());
	EXPECT_EQ(ContentType::Detect(nullptr, &alone, &type), B_OK);
	EXPECT_EQ(type, "image/jpeg");
}

// The compiled cache, which every thread reads at once, names the bytes of
// real files of every kind as QMimeDatabase does, on all the bytes its rules
// reach and when the file is read a first part at a time.
TEST(ContentTypeData, TheCacheNamesTheBytesAsTheDesktopsDatabase)
{
	if (MimeCache::Shared() == nullptr)
		GTEST_SKIP() << "no compiled type cache of one folder on this machine";
	QMimeDatabase database;
	int compared = 0;
	QDirIterator files(QStringLiteral("/usr/share"), QDir::Files | QDir::NoSymLinks,
		QDirIterator::Subdirectories);
	for (int seen = 0; files.hasNext() && compared < 1500; seen++) {
		const QString path = files.next();
		if (seen % 7 != 0)
			continue;
		QFile file(path);
		if (!file.open(QIODevice::ReadOnly))
			continue;
		const QByteArray bytes = file.read(qint64(ContentType::BytesNeeded()));
		std::string qt = database.mimeTypeForData(bytes).name().toStdString();
		if (qt == "application/octet-stream" || qt == "text/plain"
			|| qt == "application/x-zerosize")
			qt.clear();
		EXPECT_EQ(ContentType::OfData(bytes.constData(), size_t(bytes.size())), qt)
			<< path.toStdString();
		// The same from the file, read in steps.
		BEntry entry(path.toLocal8Bit().constData());
		std::string type;
		if (ContentType::Detect(nullptr, &entry, &type) == B_OK) {
			EXPECT_EQ(type, qt) << path.toStdString();
		}
		compared++;
	}
	EXPECT_GT(compared, 100);
}
