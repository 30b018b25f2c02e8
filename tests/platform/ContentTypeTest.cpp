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

	std::string Detect(const char* name, size_t* bytesRead = nullptr)
	{
		BDirectory folder(mFolder.c_str());
		BEntry entry(&folder, name);
		std::string type = "unset";
		EXPECT_EQ(ContentType::Detect(&folder, &entry, &type, bytesRead), B_OK) << name;
		return type;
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
			EXPECT_TRUE(ContentType::Fits(stored.c_str(), content.c_str(), false)) << stored;
			EXPECT_TRUE(ContentType::Fits(stored.c_str(), content.c_str(), true)) << stored;
		}
		EXPECT_FALSE(ContentType::Fits(sample.wrong, content.c_str(), false));
	}
	// A type that inherits from the content's: an SVG picture shown as XML.
	EXPECT_TRUE(ContentType::Fits("image/svg+xml", "application/xml", false));
	EXPECT_FALSE(ContentType::Fits("text/x-unknown-thing", "image/png", false));
	// Words in a text cannot tell its language, an opening "#!" or "<" can;
	// and what the same bytes may give agrees: a library shows as an executable.
	EXPECT_TRUE(ContentType::Fits("application/javascript", "application/x-perl", false, true));
	EXPECT_FALSE(ContentType::Fits("application/javascript", "application/x-perl", false, false));
	EXPECT_TRUE(ContentType::Fits("text/markdown", "text/x-matlab", false, true));
	EXPECT_FALSE(ContentType::Fits("image/png", "text/x-matlab", false, true));
	EXPECT_TRUE(ContentType::OpensByWords("'use strict';\nfunction f() {}\n", 30));
	EXPECT_FALSE(ContentType::OpensByWords("\xEF\xBB\xBF  <?xml version", 20));
	EXPECT_FALSE(ContentType::OpensByWords("\n#!/bin/sh\n", 11));
	EXPECT_TRUE(ContentType::Fits("application/x-sharedlib", "application/x-executable", false));
}

TEST_F(ContentTypeTest, LetterCaseCountsOnlyInTheCaseSensitiveMode)
{
	EXPECT_TRUE(ContentType::Fits("Image/PNG", "image/png", false));
	EXPECT_FALSE(ContentType::Fits("Image/PNG", "image/png", true));
	EXPECT_TRUE(ContentType::Fits("APPLICATION/X-GZIP", "application/gzip", false));
	EXPECT_FALSE(ContentType::Fits("APPLICATION/X-GZIP", "application/gzip", true));
}

// The bytes read are those the magic rules can reach, never the whole file,
// and reading them leaves the access time as it was.
TEST_F(ContentTypeTest, ReadsOnlyTheBytesTheRulesReachAndLeavesTheAccessTime)
{
	const size_t needed = ContentType::BytesNeeded();
	EXPECT_GT(needed, 256u);
	EXPECT_LE(needed, ContentType::MOST_BYTES);
	const std::string big = mFolder + "/big.gz";
	ASSERT_TRUE(ContentSampleFiles::WriteBytes(big, QByteArray("\x1f\x8b\x08", 3)
		+ QByteArray(int(needed) * 4, 'x')));
	const struct timespec old[2] = {{1000000000, 0}, {UTIME_OMIT, 0}};
	ASSERT_EQ(utimensat(AT_FDCWD, big.c_str(), old, 0), 0);

	size_t bytesRead = 0;
	EXPECT_EQ(Detect("big.gz", &bytesRead), "application/gzip");
	EXPECT_EQ(bytesRead, needed);
	Detect("run.sh", &bytesRead);
	EXPECT_EQ(bytesRead, 21u) << "a small file is read whole";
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
// real files of every kind as QMimeDatabase does.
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
		compared++;
	}
	EXPECT_GT(compared, 100);
}
