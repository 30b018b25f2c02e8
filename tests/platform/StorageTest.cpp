/*
 * Exercises the storage classes on a real file system: paths, entries, folders, files, attributes,
 * type identification, resources, icons and the replacing of files. Most tests use the Storage
 * fixture, which gives them a TempFolder and skips them where user attributes cannot be kept. They
 * act through a class and check the outcome from outside, with raw xattr calls or a look at the
 * folder, or prepare the state from outside and read it through the class. The kernel path, the
 * data folders, the icon theme and the unnamed mode belong to the whole process, so the tests that
 * switch them set them back at their end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <sys/utsname.h>

#include <QDir>
#include <QImage>
#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "platform/app/BMessage.h"
#include "platform/interface/BBitmap.h"
#include "platform/kernel/OS.h"
#include "platform/storage/AttrSource.h"
#include "platform/storage/BAppFileInfo.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BFile.h"
#include "platform/storage/BMimeType.h"
#include "platform/storage/BNode.h"
#include "platform/storage/BNodeInfo.h"
#include "platform/storage/BPath.h"
#include "platform/storage/BResources.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/IconTheme.h"
#include "platform/storage/Mime.h"
#include "platform/storage/ReplaceFile.h"
#include "tests/common/LoopMount.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WithoutFileRights.h"

namespace {

std::string GetXattr(const std::string& path, const char* name)
{
	char value[1024];
	ssize_t size = getxattr(path.c_str(), name, value, sizeof(value));
	return size < 0 ? "<none>" : std::string(value, static_cast<size_t>(size));
}

void SetXattr(const std::string& path, const char* name, const std::string& value)
{
	// Stores exactly the string's bytes with no closing NUL, and flags of 0 create or replace
	// alike. A failing ASSERT leaves only this helper: the calling test is marked as failed but
	// runs on.
	ASSERT_EQ(setxattr(path.c_str(), name, value.data(), value.size(), 0), 0) << name;
}

// The loop mounts of these tests are seen by nobody else.
class StorageEnvironment : public ::testing::Environment {
public:
	// GoogleTest runs this before the first test, so the private mounts are in place before a test
	// mounts a volume.
	void SetUp() override { UsePrivateMounts(); }
};

::testing::Environment* const gEnvironment =
	::testing::AddGlobalTestEnvironment(new StorageEnvironment);

// Whether the running kernel is at least major.minor.
bool KernelAtLeast(int major, int minor)
{
	struct utsname name;
	int haveMajor = 0, haveMinor = 0;
	// Takes the two leading numbers of the release and ignores the rest. Asked for 6.13, a release
	// of 7.0 passes on its major number and 6.9 fails because 9 is below 13; a release that cannot
	// be parsed counts as too old.
	if (uname(&name) != 0 || std::sscanf(name.release, "%d.%d", &haveMajor, &haveMinor) != 2)
		return false;
	return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

// count lines of 15 bytes and a newline, all different, none of them registered.
std::string SupportedList(int count)
{
	std::string lines;
	char line[32];
	for (int i = 0; i < count; i++) {
		// Eight letters and seven padded digits make the 15 bytes, so with the newline a list of n
		// types takes 16 * n bytes: 4096 types are exactly 65536.
		std::snprintf(line, sizeof(line), "text/x-t%07d\n", i);
		lines += line;
	}
	return lines;
}

// Reads the list through a newly opened file and gives the number of types, or -1 when reading
// fails, so that a failure is not taken for an empty list. The last type is what shows a cut at
// the end, as the count alone could still be right.
int32 CountSupported(const std::string& path, std::string* last = nullptr)
{
	BFile file(path.c_str(), B_READ_ONLY);
	BAppFileInfo app(&file);
	BMessage types;
	if (app.GetSupportedTypes(&types) != B_OK)
		return -1;
	int32 count = 0;
	types.GetInfo("types", nullptr, &count);
	const char* type = "";
	if (last != nullptr && count > 0 && types.FindString("types", count - 1, &type) == B_OK)
		*last = type;
	return count;
}

class Storage : public ::testing::Test {
protected:
	void SetUp() override
	{
		// A skip in SetUp also keeps the test body from running, so the tests below can rely on
		// attributes being kept.
		if (!mTemp.KeepsAttributes())
			GTEST_SKIP() << "the build's file system keeps no user extended attributes";
	}

	TempFolder mTemp;
};

}  // namespace

TEST_F(Storage, FindDirectoryFollowsXdgAndCreatesWhenAsked)
{
	BPath path;
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
	EXPECT_STREQ(path.Path(), mTemp.Config().c_str());
	EXPECT_FALSE(BEntry(mTemp.Config().c_str()).Exists()) << "made only when asked";
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
	EXPECT_TRUE(BEntry(mTemp.Config().c_str()).IsDirectory());

	// A relative value counts as no value: it gives the same .config folder in the home as the
	// unset variable does below.
	setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
	EXPECT_EQ(std::string(path.Path()), mTemp.Home() + "/.config");
	unsetenv("XDG_CONFIG_HOME");
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
	EXPECT_EQ(std::string(path.Path()), mTemp.Home() + "/.config");
	// Eight bytes can never do, since "/.config" alone takes nine with its NUL.
	char buffer[8];
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, 0, false, buffer, sizeof(buffer)),
		B_BUFFER_OVERFLOW);

	// The name is taken by a plain file here, so creating the folder has to fail and the failure
	// has to reach the caller.
	mTemp.Write("plain", "");
	setenv("XDG_CONFIG_HOME", (mTemp / "plain").c_str(), 1);
	EXPECT_NE(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK)
		<< "a plain file cannot become the folder";
}

TEST(BPath, CleansAndJoins)
{
	// A null leaf means the path alone. Cleaning works on the text, as these folders need not
	// exist: in "/a/./b/../c" the dot is dropped and ".." takes b away, leaving "/a/c". Going up
	// from the root stays at the root, and a leaf may climb out of its folder, as "../d" does from
	// "/a".
	struct {
		const char* path;
		const char* leaf;
		const char* expected;
	} cases[] = {
		{"/a/b", nullptr, "/a/b"},
		{"/a//b/", nullptr, "/a/b"},
		{"/a/./b/../c", nullptr, "/a/c"},
		{"/..", nullptr, "/"},
		{"/", nullptr, "/"},
		{"/a", "b/c", "/a/b/c"},
		{"/a", "../d", "/d"},
	};
	for (const auto& c : cases) {
		BPath path(c.path, c.leaf);
		EXPECT_STREQ(path.Path(), c.expected) << c.path;
	}
	// A clean path is absolute and has no empty, "." or ".." part and no slash at its end, the
	// root itself excepted. Names that merely begin or end with dots, such as "..b" and "b...",
	// are ordinary names and must pass.
	const char* unclean[] = {"/a//b", "/a/./b", "/a/..", "/a/", "a/b", "/.", "/a/b/.."};
	for (const char* p : unclean)
		EXPECT_FALSE(BNode::IsCleanPath(p)) << p;
	for (const char* p : {"/", "/a/b", "/a/.b", "/a/..b", "/a/b..."})
		EXPECT_TRUE(BNode::IsCleanPath(p)) << p;
	BPath path("/a/b/c");
	EXPECT_STREQ(path.Leaf(), "c");
	BPath parent;
	EXPECT_EQ(path.GetParent(&parent), B_OK);
	EXPECT_STREQ(parent.Path(), "/a/b");
	EXPECT_EQ(parent.Append("x"), B_OK);
	EXPECT_STREQ(parent.Path(), "/a/b/x");
	EXPECT_EQ(BPath("/").GetParent(&parent), B_ENTRY_NOT_FOUND);
	// An empty path is an error, while a path that was never set has no text at all and gives
	// null.
	EXPECT_EQ(BPath("").InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BPath().Path(), nullptr);
	char here[4096];
	ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
	// A relative path is completed with the current folder, so the expected value has to be built
	// at run time.
	EXPECT_EQ(std::string(BPath("x").Path()), std::string(here) + "/x");
}

TEST_F(Storage, EntriesHonourTheTraverseFlag)
{
	std::string file = mTemp.Write("file", "data");
	ASSERT_EQ(symlink(file.c_str(), (mTemp / "link").c_str()), 0);
	ASSERT_EQ(symlink("nowhere", (mTemp / "dangling").c_str()), 0);

	// Unfollowed, the entry is the link under its own name; followed, it becomes the target, and
	// its path is that of the file.
	BEntry link((mTemp / "link").c_str(), false);
	ASSERT_EQ(link.InitCheck(), B_OK);
	EXPECT_TRUE(link.IsSymLink());
	EXPECT_FALSE(link.IsFile());
	EXPECT_STREQ(link.Name(), "link");
	BEntry followed((mTemp / "link").c_str(), true);
	EXPECT_TRUE(followed.IsFile());
	EXPECT_EQ(std::string(followed.Path()), file);
	// A dangling link exists as an entry of its own. Asked to follow it, the entry has nothing to
	// settle on and fails to initialize.
	EXPECT_TRUE(BEntry((mTemp / "dangling").c_str()).Exists());
	EXPECT_NE(BEntry((mTemp / "dangling").c_str(), true).InitCheck(), B_OK);

	BEntry missing((mTemp / "not yet").c_str());
	EXPECT_EQ(missing.InitCheck(), B_OK) << "an entry need not exist";
	EXPECT_FALSE(missing.Exists());
	// The leaf may be missing but the folder that holds it may not, and a plain file in the
	// folder's place gives an error of its own.
	EXPECT_EQ(BEntry((mTemp / "no folder/leaf").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(BEntry((mTemp / "file/leaf").c_str()).InitCheck(), B_NOT_A_DIRECTORY);

	BDirectory dir(mTemp.Path().c_str());
	BEntry inDir(&dir, "file");
	EXPECT_TRUE(inDir.IsFile());
	entry_ref ref;
	EXPECT_EQ(inDir.GetRef(&ref), B_OK);
	EXPECT_EQ(std::string(ref.Path()), file);
	BEntry fromRef(&ref);
	// The same file reached by way of a folder and by way of a ref has to compare equal.
	EXPECT_EQ(fromRef, inDir);
	BEntry parent;
	EXPECT_EQ(inDir.GetParent(&parent), B_OK);
	EXPECT_EQ(std::string(parent.Path()), mTemp.Path());
	EXPECT_TRUE(parent.IsDirectory());
	char name[B_FILE_NAME_LENGTH];
	EXPECT_EQ(inDir.GetName(name), B_OK);
	EXPECT_STREQ(name, "file");
	BPath path;
	EXPECT_EQ(inDir.GetPath(&path), B_OK);
	EXPECT_EQ(std::string(path.Path()), file);
	EXPECT_EQ(BEntry("/").GetParent(&parent), B_ENTRY_NOT_FOUND);

	// The entry follows its file: after each successful rename it stands for the new name, so the
	// calls below act on "moved" and then on "taken".
	EXPECT_EQ(inDir.Rename("moved"), B_OK);
	EXPECT_STREQ(inDir.Name(), "moved");
	mTemp.Write("taken", "");
	// Without the flag an existing name is left alone. With it the file there is replaced, which
	// the content proves: "taken" was written empty and now reads "data".
	EXPECT_EQ(inDir.Rename("taken", false), B_FILE_EXISTS);
	EXPECT_EQ(inDir.Rename("taken", true), B_OK);
	EXPECT_EQ(mTemp.Read(mTemp / "taken"), "data");
	EXPECT_EQ(inDir.Remove(), B_OK);
	EXPECT_FALSE(inDir.Exists());
}

TEST_F(Storage, DirectoryListingSkipsDotsAndNeverFollowsLinks)
{
	BDirectory dir(mTemp.Path().c_str());
	ASSERT_EQ(dir.InitCheck(), B_OK);
	BDirectory sub;
	EXPECT_EQ(dir.CreateDirectory("sub", &sub), B_OK);
	EXPECT_EQ(dir.CreateDirectory("sub", nullptr), B_FILE_EXISTS);
	mTemp.Write("sub/inner", "");
	ASSERT_EQ(symlink((mTemp / "sub").c_str(), (mTemp / "dirlink").c_str()), 0);
	ASSERT_EQ(mkfifo((mTemp / "fifo").c_str(), 0600), 0);

	std::set<std::string> files, folders, links, other;
	BEntry entry;
	while (dir.GetNextEntry(&entry) == B_OK) {
		// The order of these questions does not matter, because an entry that is not followed has
		// one kind: the link to a folder answers as a link and not as a folder, and the FIFO
		// answers to none of the three.
		std::string name = entry.Name();
		(entry.IsFile() ? files : entry.IsDirectory() ? folders : entry.IsSymLink() ? links
			: other).insert(name);
	}
	// Nothing in this test makes ".probe" and "home"; they come with the fixture's folder. With
	// "sub", "dirlink" and "fifo" they make up the 5 entries counted below, and "." and ".." are
	// not among them.
	EXPECT_EQ(files, std::set<std::string>({".probe"}));
	EXPECT_EQ(folders, std::set<std::string>({"home", "sub"}));
	EXPECT_EQ(links, std::set<std::string>({"dirlink"}));
	EXPECT_EQ(other, std::set<std::string>({"fifo"}));
	// Past the end the listing goes on saying so until it is rewound.
	EXPECT_EQ(dir.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(dir.Rewind(), B_OK);
	EXPECT_EQ(dir.CountEntries(), 5);

	// The flavor is matched against the entry itself, so "dirlink" is a link and no folder. A name
	// may lead through subfolders, and B_ANY_NODE asks for mere existence, which even a FIFO
	// meets.
	struct {
		const char* name;
		int32 flavor;
		bool expected;
	} contains[] = {
		{"sub", B_DIRECTORY_NODE, true},
		{"sub", B_FILE_NODE, false},
		{".probe", B_FILE_NODE, true},
		{"dirlink", B_DIRECTORY_NODE, false},
		{"dirlink", B_SYMLINK_NODE, true},
		{"sub/inner", B_FILE_NODE, true},
		{"missing", B_ANY_NODE, false},
		{"fifo", B_ANY_NODE, true},
	};
	for (const auto& c : contains)
		EXPECT_EQ(dir.Contains(c.name, c.flavor), c.expected) << c.name << " " << c.flavor;

	ASSERT_EQ(symlink("nowhere", (mTemp / "sub/dangling").c_str()), 0);
	std::set<std::string> traversed;
	// Following links must not let a dangling one end the walk: it is handed out as the link it
	// is. The loop stops at the first result other than B_OK, so a failure there could hide the
	// entries behind it.
	for (sub.Rewind(); sub.GetNextEntry(&entry, true) == B_OK;)
		traversed.insert(std::string(entry.Name()) + (entry.IsSymLink() ? " link" : ""));
	EXPECT_EQ(traversed, std::set<std::string>({"inner", "dangling link"}));
	// Listing "dirlink" gave a link, but opening it leads into "sub", where "inner" and "dangling"
	// are the two entries.
	BDirectory followed(&dir, "dirlink");
	EXPECT_EQ(followed.InitCheck(), B_OK) << "a folder opened by path goes through a link";
	EXPECT_TRUE(followed.FindEntry("inner", &entry) == B_OK && entry.IsFile());
	EXPECT_EQ(followed.CountEntries(), 2);
	BEntry self;
	EXPECT_EQ(sub.GetEntry(&self), B_OK);
	EXPECT_EQ(std::string(self.Path()), mTemp / "sub");
	EXPECT_TRUE(BDirectory("/").IsRootDirectory());
	EXPECT_FALSE(sub.IsRootDirectory());
	EXPECT_NE(BDirectory((mTemp / "sub/inner").c_str()).InitCheck(), B_OK);
	// Neither "x" nor "x/y" exists yet, so the missing parents have to be made on the way.
	EXPECT_EQ(create_directory((mTemp / "x/y/z").c_str(), 0755), B_OK);
	EXPECT_TRUE(BEntry((mTemp / "x/y/z").c_str()).IsDirectory());
}

TEST_F(Storage, UnreadableFolderFailsToListAndTheWalkGoesOn)
{
	std::string locked = mTemp / "locked";
	// Mode 0 takes all rights from the owner too, but "locked" remains an ordinary entry of its
	// parent, whose listing must not depend on it.
	ASSERT_EQ(mkdir(locked.c_str(), 0), 0);
	mTemp.Write("after", "");
	{
		// Root reads every folder: without the rights that pass over file
		// modes it meets the locked one as a user does.
		WithoutFileRights rights;
		BDirectory dir(locked.c_str());
		BEntry entry;
		EXPECT_NE(dir.InitCheck(), B_OK);
		EXPECT_NE(dir.GetNextEntry(&entry), B_OK);
		BDirectory parent(mTemp.Path().c_str());
		std::set<std::string> seen;
		while (parent.GetNextEntry(&entry) == B_OK)
			seen.insert(entry.Name());
		EXPECT_TRUE(seen.count("locked") == 1 && seen.count("after") == 1);
	}
	// Gives the rights back, so that the folder can be opened again when the temporary folder is
	// cleared.
	chmod(locked.c_str(), 0700);
}

TEST_F(Storage, FileModesReadWriteAndSize)
{
	std::string path = mTemp / "f";
	EXPECT_EQ(BFile(path.c_str(), B_READ_ONLY).InitCheck(), B_ENTRY_NOT_FOUND);
	BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	EXPECT_TRUE(file.IsReadable() && file.IsWritable());
	// The first write moves the position to 11. WriteAt then puts five bytes over "world" at
	// offset 6, so the length stays 11 and the text becomes "hello there".
	EXPECT_EQ(file.Write("hello world", 11), 11);
	EXPECT_EQ(file.Position(), 11);
	EXPECT_EQ(file.WriteAt(6, "there", 5), 5);
	char buffer[16] = {};
	// Asking for 16 bytes of an 11-byte file gives a short count and no error. The zeroed buffer
	// supplies the NUL that the file does not hold.
	EXPECT_EQ(file.ReadAt(0, buffer, sizeof(buffer)), 11);
	EXPECT_STREQ(buffer, "hello there");
	// Five before the end of 11 bytes is offset 6, from where five bytes remain to be read.
	EXPECT_EQ(file.Seek(-5, SEEK_END), 6);
	EXPECT_EQ(file.Read(buffer, 5), 5);
	off_t size = 0;
	EXPECT_EQ(file.SetSize(5), B_OK);
	EXPECT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, 5);
	// After Unset the object has no file, and a read reports that instead of giving 0, which would
	// look like the end of a file.
	file.Unset();
	EXPECT_EQ(file.Read(buffer, 1), B_NO_INIT);

	// The file is there from the steps above, so creating it exclusively must fail.
	EXPECT_EQ(BFile(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS).InitCheck(),
		B_FILE_EXISTS);
	BFile reader(path.c_str(), B_READ_ONLY);
	EXPECT_FALSE(reader.IsWritable());
	EXPECT_LT(reader.Write("x", 1), 0);
	// The file still has the 5 bytes SetSize left; opening it with the erase flag is enough to
	// bring it to 0, without a write.
	BFile eraser(path.c_str(), B_WRITE_ONLY | B_ERASE_FILE);
	EXPECT_EQ(eraser.GetSize(&size), B_OK);
	EXPECT_EQ(size, 0);
	EXPECT_EQ(BFile(mTemp.Path().c_str(), B_READ_ONLY).InitCheck(), B_IS_A_DIRECTORY);
	ASSERT_EQ(mkfifo((mTemp / "fifo").c_str(), 0600), 0);
	EXPECT_EQ(BFile((mTemp / "fifo").c_str(), B_READ_ONLY).InitCheck(), B_OK)
		<< "opening a FIFO with no writer does not hang";
}

TEST_F(Storage, AttributesMapToUserXattrs)
{
	std::string path = mTemp.Write("node", "");
	BNode node(path.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	// The type attribute is kept under the name Linux desktops use, "user.mime_type", while other
	// names just gain the "user." prefix. The lengths 10 and 15 leave out the NUL, so none is
	// stored.
	EXPECT_EQ(node.WriteAttr("BEOS:TYPE", B_MIME_TYPE, 0, "text/plain", 10), 10);
	EXPECT_EQ(GetXattr(path, "user.mime_type"), "text/plain");
	EXPECT_EQ(node.WriteAttr("BEOS:APP_SIG", B_MIME_TYPE, 0, "application/x-a", 15), 15);
	EXPECT_EQ(GetXattr(path, "user.BEOS:APP_SIG"), "application/x-a");

	char buffer[B_ATTR_NAME_LENGTH] = {};
	// Reading from offset 5 of the 10 bytes gives the 5 that remain. No NUL comes with them; the
	// zeroed buffer is what ends the string.
	EXPECT_EQ(node.ReadAttr("BEOS:TYPE", B_MIME_TYPE, 5, buffer, sizeof(buffer)), 5);
	EXPECT_STREQ(buffer, "plain");
	EXPECT_EQ(node.ReadAttr("BEOS:TYPE", B_MIME_TYPE, 0, buffer, 4), 4) << "a short buffer gets the start";
	EXPECT_EQ(node.ReadAttr("missing", B_RAW_TYPE, 0, buffer, sizeof(buffer)), B_ENTRY_NOT_FOUND);
	// Four bytes at offset 5 replace "plai" and leave the last "n" where it was, so the value
	// keeps its 10 bytes.
	EXPECT_EQ(node.WriteAttr("BEOS:TYPE", B_MIME_TYPE, 5, "html", 4), 4);
	EXPECT_EQ(GetXattr(path, "user.mime_type"), "text/htmln") << "a write at an offset patches";

	attr_info info;
	EXPECT_EQ(node.GetAttrInfo("BEOS:TYPE", &info), B_OK);
	EXPECT_EQ(info.size, 10);
	EXPECT_EQ(info.type, B_MIME_TYPE);
	std::set<std::string> names;
	// Names come back in the form callers use, with "user.mime_type" turned into "BEOS:TYPE"
	// again. The buffer has to hold B_ATTR_NAME_LENGTH bytes, as the call is not told its size.
	while (node.GetNextAttrName(buffer) == B_OK)
		names.insert(buffer);
	EXPECT_EQ(names, std::set<std::string>({"BEOS:TYPE", "BEOS:APP_SIG"}));
	EXPECT_EQ(node.RemoveAttr("BEOS:APP_SIG"), B_OK);
	EXPECT_EQ(node.RemoveAttr("BEOS:APP_SIG"), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(GetXattr(path, "user.BEOS:APP_SIG"), "<none>");
}

TEST_F(Storage, NodeInfoReadsMissingTypesAsEmpty)
{
	struct {
		// The length is given apart from the text because one case stores the NUL: 10 bytes for
		// the 9 letters of "image/png". Both forms have to read alike.
		const char* what;
		const char* stored;  // null: no attribute
		size_t length;
		std::string expected;
	} cases[] = {
		{"no attribute", nullptr, 0, ""},
		{"as setfattr writes it", "image/png", 9, "image/png"},
		{"with the C string's NUL", "image/png\0", 10, "image/png"},
		{"empty value", "", 0, ""},
	};
	for (const auto& c : cases) {
		std::string path = mTemp.Write("typed", "");
		// Clears what an earlier case stored, so that it cannot answer for this one.
		removexattr(path.c_str(), "user.mime_type");
		if (c.stored != nullptr) {
			ASSERT_EQ(setxattr(path.c_str(), "user.mime_type", c.stored, c.length, 0), 0);
		}
		BNode node(path.c_str());
		BNodeInfo info(&node);
		// The filling shows that an empty answer was really written and that the buffer was not
		// just left alone.
		char type[B_MIME_TYPE_LENGTH] = "junk";
		EXPECT_EQ(info.GetType(type), B_OK) << c.what;
		EXPECT_EQ(std::string(type), c.expected) << c.what;
	}

	std::string path = mTemp / "typed";
	// 405 bytes do not fit, so the read gives the start with the last byte of the buffer kept for
	// the NUL. The cut subtype is still too long for a legal name, which keeps it from passing as
	// a real type.
	std::string longType = "text/" + std::string(400, 'a');
	SetXattr(path, "user.mime_type", longType);
	BNode node(path.c_str());
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(info.GetType(type), B_OK);
	EXPECT_EQ(std::string(type), longType.substr(0, B_MIME_TYPE_LENGTH - 1));
	EXPECT_FALSE(BMimeType::IsValid(type)) << "a cut type still reads as illegal";

	EXPECT_EQ(info.SetType("application/x-vnd.Be-elfexecutable"), B_OK);
	EXPECT_EQ(GetXattr(path, "user.mime_type"), "application/x-vnd.Be-elfexecutable");
	// Reading cuts a long type, but writing refuses it, so no shortened type gets stored.
	EXPECT_EQ(info.SetType(longType.c_str()), B_BAD_VALUE);
	// An empty or null type removes the attribute and stores no empty value, and doing so twice is
	// no error.
	EXPECT_EQ(info.SetType(""), B_OK);
	EXPECT_EQ(GetXattr(path, "user.mime_type"), "<none>");
	EXPECT_EQ(info.SetType(nullptr), B_OK) << "removing no type is fine";

	// A read that really fails is no empty type: /proc keeps no user attributes.
	BNode proc("/proc/self/status");
	BNodeInfo procInfo(&proc);
	EXPECT_NE(procInfo.GetType(type), B_OK);
	// An info on a node that was never set up reports that at once.
	BNode unset;
	EXPECT_EQ(BNodeInfo(&unset).InitCheck(), B_NO_INIT);
}

TEST_F(Storage, AppFileInfoReadsSignatureAndSupportedTypes)
{
	std::string path = mTemp.Write("tool", "");
	BFile file(path.c_str(), B_READ_WRITE);
	BAppFileInfo app(&file);
	ASSERT_EQ(app.InitCheck(), B_OK);
	char signature[B_MIME_TYPE_LENGTH];
	// Unlike a missing file type, a missing signature or list is reported as an error.
	EXPECT_EQ(app.GetSignature(signature), B_ENTRY_NOT_FOUND);
	BMessage types;
	EXPECT_EQ(app.GetSupportedTypes(&types), B_ENTRY_NOT_FOUND);

	SetXattr(path, "user.BEOS:APP_SIG", "application/x-vnd.example-tool");
	// Empty lines are skipped, but "bad type" is handed on although it is no legal type: reading
	// the list does not judge its lines.
	SetXattr(path, "user.BEOS:FILE_TYPES", "text/plain\n\ntext/x-mine\nbad type\n");
	EXPECT_EQ(app.GetSignature(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.example-tool");
	// The old entry shows that the message is emptied first; otherwise the count below would be 4.
	types.AddString("types", "stale");
	EXPECT_EQ(app.GetSupportedTypes(&types), B_OK);
	const char* expected[] = {"text/plain", "text/x-mine", "bad type"};
	int32 count = 0;
	types.GetInfo("types", nullptr, &count);
	ASSERT_EQ(count, 3);
	for (int32 i = 0; i < 3; i++) {
		const char* type = "";
		EXPECT_EQ(types.FindString("types", i, &type), B_OK);
		EXPECT_STREQ(type, expected[i]);
	}

	BMessage written;
	written.AddString("types", "image/png");
	written.AddString("types", "image/gif");
	EXPECT_EQ(app.SetSupportedTypes(&written), B_OK);
	// The newline stands between the types and not after the last one.
	EXPECT_EQ(GetXattr(path, "user.BEOS:FILE_TYPES"), "image/png\nimage/gif");
	EXPECT_EQ(app.SetSignature("application/x-vnd.other"), B_OK);
	EXPECT_EQ(GetXattr(path, "user.BEOS:APP_SIG"), "application/x-vnd.other");
}

TEST_F(Storage, TypeOfAnUnopenedEntryInOneCallOnEitherKernelPath)
{
	if (KernelAtLeast(6, 13)) {
		// Where the kernel has the call it must really be used; otherwise the first round below
		// would quietly test the fallback a second time.
		EXPECT_TRUE(AttrSource::UsesGetxattrat()) << "this kernel has getxattrat";
	}
	const std::string longType = "text/" + std::string(400, 'a');
	struct {
		const char* what;
		std::string stored;  // "-": no attribute
		std::string expected;
	} cases[] = {
		{"no attribute", "-", ""},
		{"as setfattr writes it", "image/png", "image/png"},
		{"with the C string's NUL", std::string("image/png\0", 10), "image/png"},
		{"longer than the buffer", longType, longType.substr(0, B_MIME_TYPE_LENGTH - 1)},
		{"the longest value Linux keeps", "text/" + std::string(4000, 'b'),
			"text/" + std::string(B_MIME_TYPE_LENGTH - 6, 'b')},
	};
	BDirectory folder(mTemp.Path().c_str());
	ASSERT_EQ(folder.InitCheck(), B_OK);
	// The same cases run once with getxattrat allowed and once with the fallback forced, so both
	// ways must give the same answers.
	for (bool getxattrat : {true, false}) {
		AttrSource::AllowGetxattrat(getxattrat);
		for (const auto& c : cases) {
			std::string path = mTemp.Write("typed", "");
			removexattr(path.c_str(), "user.mime_type");
			if (c.stored != "-") {
				SetXattr(path, "user.mime_type", c.stored);
			}
			BEntry entry(path.c_str());
			// The entry is looked up relative to its folder and then, with a null folder, on its
			// own.
			const BDirectory* folders[] = {&folder, nullptr};
			for (const BDirectory* in : folders) {
				char type[B_MIME_TYPE_LENGTH] = "junk";
				EXPECT_EQ(BNodeInfo::GetTypeOf(in, &entry, type), B_OK) << c.what;
				EXPECT_EQ(std::string(type), c.expected) << c.what << (in ? " in its folder" : "");
			}
		}
		// A link is read as itself, never as what it points to.
		std::string target = mTemp.Write("target", "");
		// Only the target gets a type, so any type read through the link would show that it was
		// followed.
		SetXattr(target, "user.mime_type", "image/png");
		unlink((mTemp / "link").c_str());
		ASSERT_EQ(symlink(target.c_str(), (mTemp / "link").c_str()), 0);
		BEntry link((mTemp / "link").c_str());
		char type[B_MIME_TYPE_LENGTH] = "junk";
		EXPECT_EQ(BNodeInfo::GetTypeOf(&folder, &link, type), B_OK);
		EXPECT_STREQ(type, "");

		BEntry gone((mTemp / "gone").c_str());
		EXPECT_EQ(BNodeInfo::GetTypeOf(&folder, &gone, type), B_FILE_ERROR)
			<< "a file that is gone is no file without a type";
		// A read that really fails is no empty type: /proc keeps no user attributes.
		BDirectory proc("/proc/self");
		BEntry status("/proc/self/status");
		EXPECT_NE(BNodeInfo::GetTypeOf(&proc, &status, type), B_OK);
	}
	// The switch holds for the whole process, so later tests need it back.
	AttrSource::AllowGetxattrat(true);
}

// Values beyond a block live in inodes of their own on ext4 with ea_inode, up
// to the 64 KiB Linux allows: an application's list is read whole however
// long, and never cut when it grows while it is read.
TEST_F(Storage, LongSupportedTypeListsOnARealExt4AreReadWhole)
{
	// Mounting a volume takes root.
	REQUIRE_ROOT();
	QTemporaryDir dir;
	// The ea_inode feature is what lets ext4 keep values this long; without it the 64000 bytes
	// written below would be refused.
	Mount volume(dir, "ea", nullptr, "ext4", nullptr, "32M", "ea_inode");
	ASSERT_TRUE(volume.Mounted());
	std::string path = volume.Point() + "/tool";
	// An empty file is enough, as the attributes are set by path afterwards.
	close(open(path.c_str(), O_CREAT | O_WRONLY, 0755));

	SetXattr(path, "user.BEOS:FILE_TYPES", SupportedList(4000));
	std::string last;
	EXPECT_EQ(CountSupported(path, &last), 4000);
	EXPECT_EQ(last, "text/x-t0003999") << "the last line whole";
	std::string full = SupportedList(4096);
	// 4096 lines of 16 bytes fill the limit to the byte. If the line format changes, this stops
	// the test before it measures something else.
	ASSERT_EQ(full.size(), AttrSource::MAX_VALUE);
	SetXattr(path, "user.BEOS:FILE_TYPES", full);
	EXPECT_EQ(CountSupported(path), 4096);

	// Rewritten between a short and a long list while it is read: every read
	// sees one of the two whole lists.
	const std::string shortList = SupportedList(10);
	std::atomic<bool> done{false};
	// The writer uses the lists, the path and the flag by reference, so it must be joined before
	// they go. No ASSERT may stand between here and the join: its early return would destroy a
	// running std::thread, which ends the program.
	std::thread writer([&] {
		for (int i = 0; !done; i++) {
			const std::string& list = i % 2 == 0 ? shortList : full;
			// One call replaces the whole value, so a reader that finds some other number of types
			// has mixed two states.
			setxattr(path.c_str(), "user.BEOS:FILE_TYPES", list.data(), list.size(), 0);
		}
	});
	std::set<int32> counts;
	for (int i = 0; i < 2000; i++)
		counts.insert(CountSupported(path));
	done = true;
	writer.join();
	// erase tells how many elements it removed, so at least one of the two lengths must have been
	// seen. Whatever remains, a failed read's -1 included, is wrong. The message is built only on
	// failure, when the set is not empty and begin() may be read.
	EXPECT_TRUE(counts.erase(10) + counts.erase(4096) > 0);
	EXPECT_TRUE(counts.empty()) << "a read cut the list: " << *counts.begin() << " types";
}

TEST(BMimeType, ValidityFollowsTheMediaTypeNameRules)
{
	const std::string name127(127, 'a');
	const std::string name128(128, 'a');
	// Each part must begin with a letter or digit and may have 127 characters, and the whole may
	// have 239 bytes. That is why 111 + 1 + 127 passes while one letter more does not, though each
	// part by itself is short enough. A supertype alone is legal; spaces, parameters and letters
	// beyond ASCII are not.
	struct {
		std::string type;
		bool valid;
	} cases[] = {
		{"image/jpeg", true},
		{"image", true},
		{"application/EDI-Consent", true},
		{"application/vnd.ms-excel", true},
		{"image/x-portable-anymap", true},
		{"x-foo/bar", true},
		{"text/vnd.IPTC.NITF", true},
		{"a/b!#$&-^_.+", true},
		{"3gpp/x", true},
		{"", false},
		{"/", false},
		{"image/", false},
		{"/jpeg", false},
		{"image/jpeg/x", false},
		{"image/jp eg", false},
		{" image/jpeg", false},
		{"image/jpeg ", false},
		{"text/plain; charset=utf-8", false},
		{"text/plain;", false},
		{"image/\tjpeg", false},
		{"image/jpe\x7fg", false},
		{"image/-jpeg", false},
		{".image/jpeg", false},
		{"<file type missing>", false},
		{"image/jpég", false},
		{name127, true},
		{name128, false},
		{name127 + "/" + name127, false},  // 255 bytes
		{std::string(111, 'a') + "/" + name127, true},  // 239 bytes
		{std::string(112, 'a') + "/" + name127, false},  // 240 bytes
	};
	for (const auto& c : cases)
		EXPECT_EQ(BMimeType::IsValid(c.type.c_str()), c.valid) << "\"" << c.type << "\"";
	EXPECT_FALSE(BMimeType::IsValid(nullptr));

	BMimeType type("image/png");
	EXPECT_EQ(type.InitCheck(), B_OK);
	EXPECT_FALSE(type.IsSupertypeOnly());
	BMimeType super;
	EXPECT_EQ(type.GetSupertype(&super), B_OK);
	EXPECT_STREQ(super.Type(), "image");
	EXPECT_TRUE(super.IsSupertypeOnly());
	EXPECT_EQ(BMimeType("no good").InitCheck(), B_BAD_VALUE);
	// An illegal text is not kept, so there is no type to ask for.
	EXPECT_EQ(BMimeType("no good").Type(), nullptr);
}

TEST_F(Storage, UpdateMimeInfoIdentifiesByContentAndNeverWritesUnknown)
{
	// The eight signature bytes, then the length, name and 13 data bytes of the header chunk: 29
	// in all, given as a number because of the NULs. It is no whole picture, just enough to be
	// known by its content.
	const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0", 29);
	// Without an extension only the bytes can tell the type.
	std::string picture = mTemp.Write("picture-without-extension", png);
	std::string noise = mTemp.Write("noise", std::string("\x01\x02\xfe\xff\x00\x10\x80", 7));
	std::string typed = mTemp.Write("typed.png", png);
	SetXattr(typed, "user.mime_type", "text/x-mine");

	EXPECT_EQ(update_mime_info(picture.c_str(), 0, 1, 1), B_OK);
	EXPECT_EQ(GetXattr(picture, "user.mime_type"), "image/png");
	EXPECT_EQ(update_mime_info(noise.c_str(), 0, 1, 1), B_OK);
	EXPECT_EQ(GetXattr(noise, "user.mime_type"), "<none>") << "octet-stream is no answer";
	// The last argument is the force flag: at 0 an existing type stays, at 1 the type found by
	// content replaces it.
	EXPECT_EQ(update_mime_info(typed.c_str(), 0, 1, 0), B_OK);
	EXPECT_EQ(GetXattr(typed, "user.mime_type"), "text/x-mine") << "kept without force";
	EXPECT_EQ(update_mime_info(typed.c_str(), 0, 1, 1), B_OK);
	EXPECT_EQ(GetXattr(typed, "user.mime_type"), "image/png");

	ASSERT_EQ(mkdir((mTemp / "tree").c_str(), 0755), 0);
	std::string inTree = mTemp.Write("tree/deep.txt", "plain words\n");
	ASSERT_EQ(symlink(picture.c_str(), (mTemp / "tree/link").c_str()), 0);
	// The second argument decides whether a folder's contents are visited, so "deep.txt" gets its
	// type only in the call that follows.
	EXPECT_EQ(update_mime_info((mTemp / "tree").c_str(), 0, 1, 1), B_OK);
	EXPECT_EQ(GetXattr(inTree, "user.mime_type"), "<none>") << "not recursive";
	EXPECT_EQ(update_mime_info((mTemp / "tree").c_str(), 1, 1, 1), B_OK);
	EXPECT_EQ(GetXattr(inTree, "user.mime_type"), "text/plain");
	EXPECT_EQ(update_mime_info((mTemp / "missing").c_str(), 0, 1, 1), B_ENTRY_NOT_FOUND);
}

// The identification of an untyped file writes only where no type is, in one
// step with the test, and tells what it wrote: a type another writer gave
// the file since it was read is kept.
TEST_F(Storage, IdentifyingAnUntypedFileKeepsATypeWrittenMeanwhileAndTellsWhatItWrote)
{
	const std::string untyped = mTemp.Write("untyped", "plain words\n");
	const std::string typed = mTemp.Write("typed", "plain words\n");
	const std::string empty = mTemp.Write("empty-value", "plain words\n");
	SetXattr(typed, "user.mime_type", "image/x-mine");
	SetXattr(empty, "user.mime_type", "");
	// The filling shows that the answer is written even when it is empty.
	char written[B_MIME_TYPE_LENGTH] = "stale";
	EXPECT_EQ(identify_untyped_file(untyped.c_str(), written), B_OK);
	EXPECT_STREQ(written, "text/plain");
	EXPECT_EQ(GetXattr(untyped, "user.mime_type"), "text/plain");
	EXPECT_EQ(identify_untyped_file(typed.c_str(), written), B_OK);
	// Nothing was written for this file, so the "text/plain" of the call before must be cleared;
	// kept, it would be taken for this file's type.
	EXPECT_STREQ(written, "");
	EXPECT_EQ(GetXattr(typed, "user.mime_type"), "image/x-mine");
	EXPECT_EQ(identify_untyped_file(empty.c_str(), written), B_OK);
	EXPECT_STREQ(written, "text/plain") << "an empty value is no type";

	BNode node(typed.c_str());
	BNodeInfo info(&node);
	// SetNewType refuses where a type is present and leaves it as it is; once the type has been
	// removed the same call succeeds.
	EXPECT_EQ(info.SetNewType("text/plain"), B_FILE_EXISTS);
	EXPECT_EQ(GetXattr(typed, "user.mime_type"), "image/x-mine");
	ASSERT_EQ(info.SetType(nullptr), B_OK);
	EXPECT_EQ(info.SetNewType("text/plain"), B_OK);
	EXPECT_EQ(GetXattr(typed, "user.mime_type"), "text/plain");
}

TEST(BResources, ReadsTheExecutablesCompiledInResources)
{
	// The resources are those built into this test program, so the running executable is the file
	// to open.
	BFile self("/proc/self/exe", B_READ_ONLY);
	ASSERT_EQ(self.InitCheck(), B_OK);
	BResources resources;
	// The second argument asks to start with an empty set, which compiled-in resources cannot
	// offer.
	EXPECT_EQ(resources.SetTo(&self, true), B_NOT_ALLOWED);
	ASSERT_EQ(resources.SetTo(&self, false), B_OK);
	size_t size = 0;
	const char* data = static_cast<const char*>(resources.LoadResource('TEST', 7, &size));
	ASSERT_NE(data, nullptr);
	// The value holds a NUL after "seven", so it has to be compared by the size reported, 11, and
	// not as a C string.
	EXPECT_EQ(std::string(data, size), std::string("seven\0bytes", 11));
	data = static_cast<const char*>(resources.LoadResource('TEST', "TestResource", &size));
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(std::string(data, size), "named resource");
	EXPECT_TRUE(resources.HasResource('TEST', 7));
	EXPECT_FALSE(resources.HasResource('TEST', 8));
	// Neither an unknown number nor an unknown name is more than a null answer.
	EXPECT_EQ(resources.LoadResource('TEST', 8, &size), nullptr);
	EXPECT_EQ(resources.LoadResource('NONE', "missing", &size), nullptr);
	// The four characters of the type code become one part of the path and the number the next.
	EXPECT_EQ(BResources::ResourcePath('STmt', 0), ":/typewarden/STmt/0");

	BFile other("/proc/self/status", B_READ_ONLY);
	EXPECT_EQ(BResources(&other).InitCheck(), B_BAD_VALUE) << "only the running program has them";
	EXPECT_EQ(BResources(nullptr).LoadResource('TEST', 7, &size), nullptr);
}

namespace {

// Whether the bitmap holds any pixel that is not the transparent index.
bool HasPicture(const BBitmap& icon)
{
	// One byte is one pixel in B_CMAP8, so this check suits bitmaps of that color space only.
	const uint8* bits = static_cast<const uint8*>(icon.Bits());
	for (int32 i = 0; i < icon.BitsLength(); i++) {
		if (bits[i] != B_TRANSPARENT_MAGIC_CMAP8)
			return true;
	}
	return false;
}

}  // namespace

TEST_F(Storage, IconsComeFromTheDesktopTheme)
{
	if (access("/usr/share/icons/Adwaita/index.theme", R_OK) != 0)
		GTEST_SKIP() << "the Adwaita icon theme is not installed";
	// A BRect includes its last column and row, so 0 to 15 makes 16 pixels and 0 to 31 makes 32.
	BBitmap mini(BRect(0, 0, 15, 15), B_CMAP8);
	BBitmap large(BRect(0, 0, 31, 31), B_CMAP8);
	BBitmap wrong(BRect(0, 0, 15, 15), B_RGBA32);
	EXPECT_EQ(BMimeType("image/png").GetIcon(&mini, B_MINI_ICON), B_OK);
	EXPECT_TRUE(HasPicture(mini));
	EXPECT_EQ(BMimeType("text/plain").GetIcon(&large, B_LARGE_ICON), B_OK);
	// A bitmap must fit the icon size asked for in its bounds, and in the next line in its color
	// space; neither is converted.
	EXPECT_EQ(BMimeType("image/png").GetIcon(&mini, B_LARGE_ICON), B_BAD_VALUE);
	EXPECT_EQ(BMimeType("image/png").GetIcon(&wrong, B_MINI_ICON), B_BAD_VALUE);
	EXPECT_EQ(BMimeType("zzz-unknown/thing").GetIcon(&mini, B_MINI_ICON), B_ERROR);

	std::string untyped = mTemp.Write("untyped", "");
	BNode node(untyped.c_str());
	BNodeInfo info(&node);
	// The type icon needs a type and fails without one, while GetTrackerIcon falls back to some
	// icon for any file, and below for a folder too.
	EXPECT_NE(info.GetIcon(&mini, B_MINI_ICON), B_OK) << "no type, no type icon";
	EXPECT_EQ(info.GetTrackerIcon(&mini, B_MINI_ICON), B_OK) << "the file manager always has one";
	entry_ref folder(mTemp.Path().c_str());
	EXPECT_EQ(BNodeInfo::GetTrackerIcon(&folder, &mini, B_MINI_ICON), B_OK);

	BFile app(untyped.c_str(), B_READ_WRITE);
	BAppFileInfo appInfo(&app);
	EXPECT_EQ(appInfo.GetIcon(&mini, B_MINI_ICON), B_OK) << "the executable icon at least";
	EXPECT_EQ(appInfo.GetIconForType("image/jpeg", &mini, B_MINI_ICON), B_OK);
	// An illegal type fails here, although a missing icon of the program's own was made good
	// above.
	EXPECT_EQ(appInfo.GetIconForType("not a type", &mini, B_MINI_ICON), B_ERROR);

	char description[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(BMimeType("image/png").GetShortDescription(description), B_OK);
	EXPECT_NE(description[0], '\0');
}

TEST(IconTheme, AProgramsIconIsInstalledWhenTheFallbackThemeHoldsIt)
{
	TempFolder temp;
	// The user's own icons come first, then those of the data folders.
	const std::string data = temp / "data";
	QDir().mkpath(QString::fromStdString(data + "/icons/hicolor/48x48/apps"));
	QDir().mkpath(QString::fromStdString(data + "/icons/hicolor/scalable/apps"));
	QDir().mkpath(QString::fromStdString(temp.Home() + "/.local/share/icons/hicolor/16x16/apps"));
	// The files are empty, so IsInstalled can go only by their names and places. "tw-other" has a
	// picture's name, but .jpg is no format it looks for.
	temp.Write("data/icons/hicolor/48x48/apps/tw-shown.png", "");
	temp.Write("data/icons/hicolor/scalable/apps/tw-drawn.svg", "");
	temp.Write("home/.local/share/icons/hicolor/16x16/apps/tw-own.png", "");
	temp.Write("data/icons/hicolor/48x48/apps/tw-other.jpg", "");
	const char* saved = getenv("XDG_DATA_DIRS");
	// Copied before setenv, which may invalidate the pointer getenv gave; afterwards saved serves
	// only to tell whether the variable was set.
	const std::string savedDirs = saved != nullptr ? saved : "";
	// The first folder does not exist, so the search has to pass over it to reach the second.
	setenv("XDG_DATA_DIRS", ("/nonexistent:" + data).c_str(), 1);
	// Unset, this falls back to .local/share in the home, where "tw-own" lies.
	unsetenv("XDG_DATA_HOME");
	EXPECT_TRUE(IconTheme::IsInstalled("tw-shown"));
	EXPECT_TRUE(IconTheme::IsInstalled("tw-drawn"));
	EXPECT_TRUE(IconTheme::IsInstalled("tw-own"));
	EXPECT_FALSE(IconTheme::IsInstalled("tw-other"));
	EXPECT_FALSE(IconTheme::IsInstalled("tw-missing"));
	if (saved != nullptr)
		setenv("XDG_DATA_DIRS", savedDirs.c_str(), 1);
	else
		unsetenv("XDG_DATA_DIRS");
}

// The user's theme comes first, the themes it inherits next; an icon's
// picture at twice the size comes from the folder for scale 2, unreduced.
TEST(IconTheme, TheUsersThemeAndWhatItInheritsGiveIconsAtBothScales)
{
	TempFolder temp;
	const std::string icons = temp / "data/icons";
	const auto write = [&](const std::string& file, const std::string& text) {
		// Drops the last part, so "tw-user/index.theme" makes the folder "tw-user" before the file
		// is written into it.
		QDir().mkpath(QString::fromStdString(icons + "/" + file).section('/', 0, -2));
		temp.Write("data/icons/" + file, text);
	};
	// This theme lists no folders of its own, so whatever icon is found has come through Inherits.
	write("tw-user/index.theme", "[Icon Theme]\nName=User\nInherits=tw-base\nDirectories=\n");
	write("tw-base/index.theme",
		"[Icon Theme]\nName=Base\nDirectories=16x16/mimetypes\n"
		"ScaledDirectories=16x16@2/mimetypes\n\n"
		"[16x16/mimetypes]\nSize=16\nType=Fixed\n\n"
		"[16x16@2/mimetypes]\nSize=16\nScale=2\nType=Fixed\n");
	const rgb_color odd = {10, 200, 30, 255};
	QImage plain(16, 16, QImage::Format_ARGB32);
	plain.fill(QColor(0, 0, 0));
	QImage fine(32, 32, QImage::Format_ARGB32);
	// A checkerboard at the finest step: (0, 0) has the odd color and (1, 0) is white. Scaling
	// would blend neighbors, and the black plain picture cannot be confused with it.
	for (int y = 0; y < 32; y++)
		for (int x = 0; x < 32; x++)
			fine.setPixel(x, y, (x + y) % 2 == 0 ? qRgb(odd.red, odd.green, odd.blue) : qRgb(255, 255, 255));
	QDir().mkpath(QString::fromStdString(icons + "/tw-base/16x16/mimetypes"));
	QDir().mkpath(QString::fromStdString(icons + "/tw-base/16x16@2/mimetypes"));
	// The theme has no icon for image/png itself, so the lookup must go on to the generic one for
	// images.
	ASSERT_TRUE(plain.save(QString::fromStdString(icons + "/tw-base/16x16/mimetypes/image-x-generic.png")));
	ASSERT_TRUE(fine.save(QString::fromStdString(icons + "/tw-base/16x16@2/mimetypes/image-x-generic.png")));
	const char* saved = getenv("XDG_DATA_DIRS");
	const std::string savedDirs = saved != nullptr ? saved : "";
	// The / joins before the +, so the suffix is added to the finished path of the data folder.
	setenv("XDG_DATA_DIRS", (temp / "data" + ":/usr/share").c_str(), 1);
	IconTheme::UseTheme("tw-user");

	BBitmap mini(BRect(0, 0, 15, 15), B_CMAP8);
	EXPECT_EQ(BMimeType("image/png").GetIcon(&mini, B_MINI_ICON), B_OK);
	// The small bitmap holds the plain picture and its Detail the one for scale 2, so each must
	// come from its own folder.
	EXPECT_EQ(mini.ColorAt(3, 3), make_color(0, 0, 0));
	ASSERT_NE(mini.Detail(), nullptr);
	EXPECT_EQ(mini.Detail()->Bounds(), BRect(0, 0, 31, 31));
	EXPECT_EQ(mini.Detail()->ColorAt(0, 0), odd);
	EXPECT_EQ(mini.Detail()->ColorAt(1, 0), make_color(255, 255, 255));

	IconTheme::UseTheme("");
	if (saved != nullptr)
		setenv("XDG_DATA_DIRS", savedDirs.c_str(), 1);
	else
		unsetenv("XDG_DATA_DIRS");
}

namespace {

// Each thread works on an element of its own, and failures is read only after the thread has been
// waited for, so it needs no lock.
struct IconWorker {
	std::string file;
	int32 failures = 0;
};

// What a scan does per file, from a thread of its own.
int32 IdentifyAndFetchIcons(void* data)
{
	IconWorker* worker = static_cast<IconWorker*>(data);
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	for (int i = 0; i < 20; i++) {
		// Forced, so that each round identifies the file and stores the type again while other
		// threads do the same with theirs.
		update_mime_info(worker->file.c_str(), 0, 1, 1);
		BNode node(worker->file.c_str());
		BNodeInfo info(&node);
		char type[B_MIME_TYPE_LENGTH];
		if (info.GetType(type) != B_OK || strcmp(type, "text/plain") != 0
			|| info.GetTrackerIcon(&icon, B_MINI_ICON) != B_OK)
			worker->failures++;
		// Switches between two types so that the threads ask for different icons at the same time.
		// The result is not counted, as the theme may lack them.
		BMimeType(i % 2 == 0 ? "image/png" : "text/html").GetIcon(&icon, B_MINI_ICON);
	}
	return 0;
}

}  // namespace

TEST_F(Storage, IdentificationAndIconsFromSeveralThreads)
{
	IconWorker workers[4];
	thread_id threads[4];
	for (int i = 0; i < 4; i++) {
		workers[i].file = mTemp.Write("words-" + std::to_string(i) + ".txt", "some words\n");
		threads[i] = spawn_thread(IdentifyAndFetchIcons, "icons", B_NORMAL_PRIORITY, &workers[i]);
		ASSERT_GT(threads[i], 0);
		// A spawned thread stands still until it is resumed, and by now its worker has been filled
		// in.
		resume_thread(threads[i]);
	}
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(wait_for_thread(threads[i], nullptr), B_OK);
		EXPECT_EQ(workers[i].failures, 0) << workers[i].file;
	}
}

TEST(ReplaceFile, TheNameHoldsTheOldFileUntilCommitInBothModes)
{
	TempFolder temp;
	const std::string folder = temp / "files";
	QDir().mkpath(QString::fromStdString(folder));
	const std::string target = folder + "/list";
	// Hidden files are listed as well, so a temporary file cannot go unseen because of a leading
	// dot.
	const auto listing = [&folder] {
		return QDir(QString::fromStdString(folder))
			.entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
	};
	// Nameless where the file system allows, a named temporary file elsewhere.
	for (const bool unnamed : {true, false}) {
		SCOPED_TRACE(unnamed ? "unnamed" : "named");
		ReplaceFile::SetUnnamedAllowed(unnamed);
		temp.Write("files/list", "old");
		{
			ReplaceFile file;
			ASSERT_EQ(file.Open(target.c_str()), B_OK);
			ASSERT_EQ(file.WriteExactly("new but dropped", 15), B_OK);
			EXPECT_EQ(temp.Read(target), "old");
			// Compares two truths: in unnamed mode the folder shows only "list", and in named mode
			// the temporary file must be seen beside it, which proves that the mode really
			// changed.
			EXPECT_EQ(listing() == "list", unnamed) << listing();
		}
		EXPECT_EQ(listing(), "list") << "what is not committed goes";
		EXPECT_EQ(temp.Read(target), "old");

		ReplaceFile file;
		BDirectory dir(folder.c_str());
		// This time opened by folder and leaf name. Until Commit a reader still finds "old", and
		// afterwards the whole of "new" with nothing left beside it.
		ASSERT_EQ(file.Open(&dir, "list"), B_OK);
		ASSERT_EQ(file.WriteExactly("new", 3), B_OK);
		EXPECT_EQ(temp.Read(target), "old");
		ASSERT_EQ(file.Commit(), B_OK);
		EXPECT_EQ(temp.Read(target), "new");
		EXPECT_EQ(listing(), "list");
	}
	ReplaceFile::SetUnnamedAllowed(true);

	ReplaceFile file;
	// After a failed open the object has no file, so writing and committing must fail too and not
	// pretend success.
	EXPECT_NE(file.Open((temp / "missing/list").c_str()), B_OK);
	EXPECT_LT(file.Write("x", 1), 0);
	EXPECT_NE(file.Commit(), B_OK);
}
