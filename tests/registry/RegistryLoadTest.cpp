// Loading the list the program's way: "mimetypes" in the settings folder, else
// the preset among the resources; and filling the registered types outline.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <string>

#include "app/CApplication.h"
#include "common/Constants.h"
#include "platform/interface/BFont.h"
#include "platform/interface/BOutlineListView.h"
#include "registered/CRegItem.h"
#include "registry/CMediaType.h"
#include "registry/CMediaTypeList.h"

namespace {

// Each test starts with nothing at the "mimetypes" path, puts there the file, folder or nothing it
// needs, and then lets a CMediaTypeList load through LoadRegisteredTypes. The path follows
// XDG_CONFIG_HOME, which main points into a temporary directory before the tests run.
class RegistryLoad : public testing::Test {
protected:
	void SetUp() override
	{
		mFolder = QString(getenv("XDG_CONFIG_HOME")) + "/Typewarden";
		mFile = mFolder + "/mimetypes";
		QDir().mkpath(mFolder);
		// Either a folder or a file may stand at this path. removeRecursively clears the folder
		// and QFile::remove the file; the call that does not fit does nothing.
		QDir(mFile).removeRecursively();
		QFile::remove(mFile);
	}

	void TearDown() override
	{
		QDir(mFile).removeRecursively();
		QFile::remove(mFile);
	}

	void Write(const QByteArray& content)
	{
		// The file object closes at the end of this method, so the bytes are on disk before the
		// list reads them.
		QFile file(mFile);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(content);
	}

	static long CountSubTypes(const CMediaTypeList& list)
	{
		long count = 0;
		// MediaTypeListAt gives null past the last entry, which ends the loop.
		for (long i = 0; const CMediaType* type = list.MediaTypeListAt(i); i++)
			count += type->CountSubTypes();
		return count;
	}

	QString mFolder;
	QString mFile;
};

}

TEST_F(RegistryLoad, PresetWithoutAFile)
{
	CMediaTypeList list;
	// The stale entry shows that loading replaces the list: if it were kept, the count would be 9.
	list.AddMediaType("stale|1");
	list.LoadRegisteredTypes();
	ASSERT_EQ(list.CountItems(), 8);
	EXPECT_EQ(CountSubTypes(list), 354);
	EXPECT_STREQ(list.MediaTypeListAt(0)->MediaType(true), "application/");
}

TEST_F(RegistryLoad, TheFileWinsEvenWhenEmpty)
{
	Write("### text|2000-08-14\nplain|1999-07-30\n");
	CMediaTypeList list;
	list.LoadRegisteredTypes();
	ASSERT_EQ(list.CountItems(), 1);
	EXPECT_STREQ(list.MediaTypeListAt(0)->SubTypeAt(0, true), "plain");

	// The list still holds "text" here, so a count of 0 proves both that the old entry goes and
	// that the preset does not step in.
	Write("");
	list.LoadRegisteredTypes();
	EXPECT_EQ(list.CountItems(), 0);
}

TEST_F(RegistryLoad, AFolderInPlaceOfTheFileGivesThePreset)
{
	ASSERT_TRUE(QDir().mkpath(mFile));
	CMediaTypeList list;
	list.LoadRegisteredTypes();
	EXPECT_EQ(list.CountItems(), 8);
}

TEST_F(RegistryLoad, ResourceStringOfThePreset)
{
	size_t size = 0;
	char* preset = GApp->ResourceString(RES_PRESET_TYPES, 0, &size);
	ASSERT_NE(preset, nullptr);
	EXPECT_EQ(size, 9250u);
	// The size leaves out a terminating NUL that can still be read at preset[size]. The caller
	// frees the buffer with delete[].
	EXPECT_EQ(preset[size], '\0');
	delete[] preset;
}

TEST_F(RegistryLoad, OutlineShowsSubTypesAscendingBelowCollapsedTopRows)
{
	CMediaTypeList list;
	list.LoadRegisteredTypes();
	BOutlineListView view(BRect(0, 0, 300, 200), "outline");
	// -1 is no possible count, so the values below must have been written by CountTypes.
	long top = -1;
	long sub = -1;
	list.CountTypes(&top, &sub);
	const float width = list.FillOutlineList(&view, CRegItem::Make);
	EXPECT_EQ(top, 8);
	EXPECT_EQ(sub, 354);
	// One row for each type: 8 top-level rows and 354 subtype rows.
	ASSERT_EQ(view.FullListCountItems(), 362);
	const auto row = [&](int32 index) {
		return static_cast<CRegItem*>(view.FullListItemAt(index));
	};
	EXPECT_STREQ(row(0)->Text(), "application");
	EXPECT_STREQ(row(0)->Date(), "2000-09-11");
	EXPECT_FALSE(row(0)->IsExpanded());
	EXPECT_EQ(row(0)->OutlineLevel(), 0u);
	// Rows ascend by byte value, so capitals come before small letters. The 245 application
	// subtypes fill rows 1 to 245, and "audio" follows at 246.
	EXPECT_STREQ(row(1)->Text(), "application/EDI-Consent");
	EXPECT_STREQ(row(1)->Date(), "1998-05-05");
	EXPECT_EQ(row(1)->OutlineLevel(), 1u);
	EXPECT_STREQ(row(2)->Text(), "application/EDI-X12");
	EXPECT_STREQ(row(4)->Text(), "application/activemessage");
	EXPECT_STREQ(row(245)->Text(), "application/zip");
	EXPECT_STREQ(row(246)->Text(), "audio");
	EXPECT_STREQ(row(361)->Text(), "video/vnd.vivo");
	// Only the top-level rows show while they are collapsed.
	EXPECT_EQ(view.CountItems(), 8);

	// Only subtype rows count towards the returned width.
	float widest = 0;
	for (int32 i = 0; i < view.FullListCountItems(); i++) {
		if (row(i)->OutlineLevel() == 1)
			widest = std::max(widest, be_fixed_font->StringWidth(row(i)->Text()));
	}
	EXPECT_GT(width, 0);
	EXPECT_EQ(width, widest);
	// Going from the end keeps the remaining indexes valid. The removed rows are deleted here by
	// the test.
	for (int32 i = view.FullListCountItems() - 1; i >= 0; i--)
		delete view.RemoveItem(i);
}

TEST_F(RegistryLoad, OutlineRowsOfLongNames)
{
	// A top-level and a subtype name of the longest accepted size: the row
	// text is longer than any fixed row buffer would hold.
	const std::string topName(110, 't');
	const std::string subName(127, 's');
	Write(QByteArray::fromStdString("### " + topName + "|1\n" + subName + "|2\n"));
	CMediaTypeList list;
	list.LoadRegisteredTypes();
	BOutlineListView view(BRect(0, 0, 300, 200), "outline");
	list.FillOutlineList(&view, CRegItem::Make);
	ASSERT_EQ(view.FullListCountItems(), 2);
	// The expected text has 110 + 1 + 127 = 238 bytes.
	EXPECT_EQ(static_cast<CRegItem*>(view.FullListItemAt(1))->Text(), topName + "/" + subName);
	for (int32 i = view.FullListCountItems() - 1; i >= 0; i--)
		delete view.RemoveItem(i);
}
