// The checker against real files: trees in temporary folders with real type,
// signature and supported-types attributes, walked by the scan's own code,
// and the page with its status text; runs over a loop-mounted volume as root.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <cstdlib>
#include <map>
#include <cstring>
#include <mutex>
#include <thread>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/CApplication.h"
#include "app/CWin.h"
#include "checker/CTabIllegal.h"
#include "checker/CVolumeItem.h"
#include "common/Constants.h"
#include "findings/CListItem.h"
#include "findings/CListView.h"
#include "platform/app/BApplication.h"
#include "platform/interface/BBitmap.h"
#include "platform/interface/BBox.h"
#include "platform/interface/BButton.h"
#include "platform/interface/BCheckBox.h"
#include "platform/interface/BScrollBar.h"
#include "platform/interface/BScrollView.h"
#include "platform/interface/BTextView.h"
#include "platform/interface/QtConvert.h"
#include "platform/interface/ViewRender.h"
#include "platform/kernel/OS.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BNode.h"
#include "platform/storage/BNodeInfo.h"
#include "platform/storage/BVolume.h"
#include "registry/CMediaTypeList.h"
#include "scan/CFinding.h"
#include "scan/CFindingSink.h"
#include "scan/CScan.h"
#include "settings/CPrefs.h"
#include "tests/common/CTabIllegalProbe.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/ContentSamples.h"
#include "tests/common/LoopMount.h"
#include "tests/common/RegisteredList.h"
#include "tests/common/WithoutFileRights.h"

namespace {

CWin* gWin = nullptr;
CTabIllegal* gPage = nullptr;
bool gOwnPage = false;

class CheckerEnvironment : public ::testing::Environment {
public:
	void SetUp() override
	{
		UsePrivateMounts();
		mHome.reset(new QTemporaryDir);
		setenv("HOME", mHome->path().toLocal8Bit().constData(), 1);
		setenv("XDG_CONFIG_HOME", mHome->filePath(".config").toLocal8Bit().constData(), 1);
		GApp = new CApplication();
		gWin = new CWin();
		gWin->Lock();
		gPage = dynamic_cast<CTabIllegal*>(gWin->CurrentTab());
		if (gPage == nullptr) {
			// The window still shows a stand-in: a page of our own on its lock.
			gPage = new CTabIllegal(BRect(0, 0, 599, 399), gWin);
			gOwnPage = true;
		}
		gWin->Unlock();
	}
	void TearDown() override
	{
		if (gOwnPage)
			delete gPage;
		gWin->Lock();
		gWin->Quit();
		QCoreApplication::processEvents();
		delete GApp;
		GApp = nullptr;
		mHome.reset();
	}

private:
	std::unique_ptr<QTemporaryDir> mHome;
};

::testing::Environment* const gEnvironment =
	::testing::AddGlobalTestEnvironment(new CheckerEnvironment);

// One file of a test tree: its place, content and attributes (null: none).
struct File {
	std::string path;
	const char* type = nullptr;
	const char* signature = nullptr;
	const char* supported = nullptr;
	std::string content = "plain words\n";
};

void SetAttr(const std::string& path, const char* name, const char* value)
{
	if (value == nullptr)
		return;
	ASSERT_EQ(setxattr(path.c_str(), name, value, std::strlen(value), 0), 0) << path;
}

std::string GetType(const std::string& path)
{
	char buffer[256];
	ssize_t length = getxattr(path.c_str(), "user.mime_type", buffer, sizeof(buffer));
	return length < 0 ? std::string() : std::string(buffer, length);
}

void MakeTree(const std::string& root, const std::vector<File>& files)
{
	for (const File& file : files) {
		std::string path = root + "/" + file.path;
		for (size_t slash = root.size() + 1; (slash = path.find('/', slash)) != std::string::npos; slash++)
			mkdir(path.substr(0, slash).c_str(), 0755);
		std::ofstream(path) << file.content;
		SetAttr(path, "user.mime_type", file.type);
		SetAttr(path, "user.BEOS:APP_SIG", file.signature);
		SetAttr(path, "user.BEOS:FILE_TYPES", file.supported);
	}
}

struct Options {
	bool identify = false;
	bool conversion = false;
	bool signatures = true;
	bool supported = true;
	bool caseSensitive = false;
};

void SetOptions(const Options& options)
{
	CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_IDENTIFY)->SetValue(options.identify);
	CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_CONVERSION)->SetValue(options.conversion);
	CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_SIGNATURES)->SetValue(options.signatures);
	CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_SUPPORTED)->SetValue(options.supported);
	CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_CASE)->SetValue(options.caseSensitive);
}

// The page's run on a folder instead of the ticked volumes, one thread
// walking; the rules of the conversion page are replaced by the test's own.
void Scan(const std::string& root, const std::vector<std::pair<const char*, const char*>>& rules)
{
	CTabIllegalProbe::TRules own;
	for (const auto& rule : rules)
		own.emplace_back(rule.first, rule.second);
	CTabIllegalProbe::Check(gPage, root, &own);
}

// The full list as "type (count)" for groups and "  kind path" for rows,
// paths relative to the tree.
std::vector<std::string> Rows(const std::string& root)
{
	std::vector<std::string> rows;
	CListView* list = CTabIllegalProbe::List(gPage);
	for (int32 i = 0; i < list->FullListCountItems(); i++) {
		CListItem* row = list->FullListItemAt(i);
		std::string text = row->Text();
		if (row->OutlineLevel() == 0)
			rows.push_back(text + " (" + std::to_string(row->mCount) + ")");
		else {
			if (text.compare(0, root.size() + 1, root + "/") == 0)
				text = text.substr(root.size() + 1);
			rows.push_back("  " + std::to_string(int(row->mType)) + " " + text);
		}
	}
	return rows;
}

struct Counts {
	int32 folders, files, identified, findings, converted;
	bool operator==(const Counts& o) const
	{
		return folders == o.folders && files == o.files && identified == o.identified
			&& findings == o.findings && converted == o.converted;
	}
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
	return out << "folders " << c.folders << " files " << c.files << " identified "
		<< c.identified << " findings " << c.findings << " converted " << c.converted;
}

Counts PageCounts()
{
	return Counts{CTabIllegalProbe::Folders(gPage), CTabIllegalProbe::Files(gPage), CTabIllegalProbe::Identified(gPage), CTabIllegalProbe::Findings(gPage),
		CTabIllegalProbe::Converted(gPage)};
}

const char* const APP = "application/x-vnd.Be-elfexecutable";
const std::string PNG("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0\x1f\x15\xc4\x89", 33);

}

class Checker : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(mDir.isValid());
		mRoot = mDir.path().toStdString();
		gWin->Lock();
	}
	void TearDown() override
	{
		gWin->Unlock();
	}

	QTemporaryDir mDir;
	std::string mRoot;
};

TEST_F(Checker, ChecksFilesAndApplications)
{
	struct Case {
		const char* name;
		std::vector<File> files;
		Options options;
		std::vector<std::pair<const char*, const char*>> rules;
		std::vector<std::string> rows;
		Counts counts;
		std::vector<std::pair<const char*, const char*>> typesAfter;
	} cases[] = {
		{"untyped, identify off", {{"a/untyped"}}, {}, {},
			{"<file type missing> (1)", "  5 a/untyped"}, {1, 1, 0, 1, 0}, {{"a/untyped", ""}}},
		{"identified and not", {{"photo", nullptr, nullptr, nullptr, PNG}, {"blob", nullptr, nullptr,
			nullptr, std::string("\x01\x02\x03\xff\xfe", 5)}}, {true}, {},
			{"<file type missing> (1)", "  5 blob"}, {0, 2, 1, 1, 0},
			{{"photo", "image/png"}, {"blob", ""}}},
		{"legal type with a matching rule", {{"t", "text/plain"}}, {false, true},
			{{"text/plain", "image/png"}}, {}, {0, 1, 0, 0, 0}, {{"t", "text/plain"}}},
		{"illegal to legal, first of two rules", {{"j", "image/jpg"}}, {false, true},
			{{"image/jpg", "image/jpeg"}, {"image/jpg", "image/gif"}}, {}, {0, 1, 0, 0, 1},
			{{"j", "image/jpeg"}}},
		{"illegal to illegal", {{"f", "foo/bar"}}, {false, true}, {{"foo/bar", "bar/baz"}},
			{"bar/baz (1)", "  1 f"}, {0, 1, 0, 1, 1}, {{"f", "bar/baz"}}},
		{"conversion off leaves the rule alone", {{"f", "foo/bar"}}, {}, {{"foo/bar", "bar/baz"}},
			{"foo/bar (1)", "  1 f"}, {0, 1, 0, 1, 0}, {{"f", "foo/bar"}}},
		{"placeholder as a rule's source", {{"u"}}, {false, true},
			{{"<file type missing>", "text/plain"}}, {}, {0, 1, 0, 0, 1}, {{"u", "text/plain"}}},
		{"applications", {{"app1", APP, "", "foo/a\nimage/png\nfoo/b\nbar/c"},
			{"app2", APP, "bad signature", nullptr}, {"app3", APP, "application/x-vnd.good", ""}},
			{}, {},
			{"bad signature (1)", "  2 app2", "bar/c (1)", "  3 app1", "foo/a (1)", "  3 app1",
				"foo/b (1)", "  3 app1"}, {0, 3, 0, 4, 0}, {}},
		{"application checks off", {{"app", APP, "bad signature", "foo/a"}}, {false, false, false,
			false}, {}, {}, {0, 1, 0, 0, 0}, {}},
		{"made an application by conversion", {{"x", "foo/exe", "bad sig", nullptr}}, {false, true},
			{{"foo/exe", APP}}, {"bad sig (1)", "  2 x"}, {0, 1, 0, 1, 1}, {{"x", APP}}},
		{"one group for every kind", {{"app", APP, "foo/x", "foo/x"}, {"file", "foo/x"}}, {}, {},
			{"foo/x (3)", "  3 app", "  2 app", "  1 file"}, {0, 2, 0, 3, 0}, {}},
		{"case sensitive", {{"up", "IMAGE/JPEG"}, {"low", "image/jpeg"}}, {false, true, true, true,
			true}, {{"image/jpeg", "image/png"}}, {"IMAGE/JPEG (1)", "  1 up"}, {0, 2, 0, 1, 0},
			{{"up", "IMAGE/JPEG"}}},
		{"case ignored", {{"up", "IMAGE/JPEG"}}, {}, {}, {}, {0, 1, 0, 0, 0}, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		QTemporaryDir dir;
		std::string root = dir.path().toStdString();
		MakeTree(root, c.files);
		SetOptions(c.options);
		Scan(root, c.rules);
		EXPECT_EQ(Rows(root), c.rows);
		EXPECT_EQ(PageCounts(), c.counts);
		for (const auto& typeAfter : c.typesAfter)
			EXPECT_EQ(GetType(root + "/" + typeAfter.first), typeAfter.second) << typeAfter.first;
	}
}

TEST_F(Checker, LinksAreNeitherFollowedNorCounted)
{
	MakeTree(mRoot, {{"real/file", "foo/bar"}});
	ASSERT_EQ(symlink((mRoot + "/real/file").c_str(), (mRoot + "/file-link").c_str()), 0);
	ASSERT_EQ(symlink((mRoot + "/real").c_str(), (mRoot + "/folder-link").c_str()), 0);
	ASSERT_EQ(symlink("/nowhere", (mRoot + "/dangling").c_str()), 0);
	SetOptions({});
	Scan(mRoot, {});
	EXPECT_EQ(Rows(mRoot), (std::vector<std::string>{"foo/bar (1)", "  1 real/file"}));
	EXPECT_EQ(PageCounts(), (Counts{1, 1, 0, 1, 0}));
}

TEST_F(Checker, AnUnreadableFolderIsCountedAndReportedWithTheSystemsReason)
{
	MakeTree(mRoot, {{"open/a", "foo/a"}, {"shut/b", "foo/b"}, {"z", "foo/z"}});
	chmod((mRoot + "/shut").c_str(), 0);
	SetOptions({});
	{
		WithoutFileRights rights;
		Scan(mRoot, {});
	}
	chmod((mRoot + "/shut").c_str(), 0755);
	EXPECT_EQ(Rows(mRoot), (std::vector<std::string>{"<unreadable> (1)", "  7 shut", "foo/a (1)",
		"  1 open/a", "foo/z (1)", "  1 z"}));
	EXPECT_EQ(PageCounts(), (Counts{2, 2, 0, 3, 0}));
	EXPECT_STREQ(CListView::InfoText(CTabIllegalProbe::List(gPage)->FullListItemAt(1)).String(),
		("Path:  " + mRoot + "/shut\nError:  Permission denied").c_str());
}

TEST_F(Checker, WalksInPreOrderThroughTenThousandNestedFolders)
{
	// Made with relative calls: the whole path outgrows what one call takes.
	int fd = open(mRoot.c_str(), O_RDONLY | O_DIRECTORY);
	ASSERT_GE(fd, 0);
	for (int depth = 0; depth < 10000; depth++) {
		if (depth == 5000) {
			int file = openat(fd, "middle", O_CREAT | O_WRONLY, 0644);
			ASSERT_EQ(fsetxattr(file, "user.mime_type", "foo/mid", 7, 0), 0);
			close(file);
		}
		ASSERT_EQ(mkdirat(fd, "d", 0755), 0) << depth;
		int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
		close(fd);
		fd = next;
		ASSERT_GE(fd, 0);
	}
	int file = openat(fd, "deepest", O_CREAT | O_WRONLY, 0644);
	ASSERT_EQ(fsetxattr(file, "user.mime_type", "foo/deep", 8, 0), 0);
	close(file);
	close(fd);
	MakeTree(mRoot, {{"a", "foo/first"}, {"e/x", "foo/after"}});

	SetOptions({});
	Scan(mRoot, {});
	EXPECT_EQ(CTabIllegalProbe::Folders(gPage), 10001);
	EXPECT_EQ(CTabIllegalProbe::Files(gPage), 4);
	ASSERT_EQ(CTabIllegalProbe::List(gPage)->TypeCount(), 4);
	CListItem* deep = CTabIllegalProbe::List(gPage)->FullListItemAt(3);
	EXPECT_EQ(std::string(deep->Text()).size(), mRoot.size() + 2 * 10000 + 8);

	// Taken down from the bottom: the temporary folder cannot remove so long a path.
	fd = open(mRoot.c_str(), O_RDONLY | O_DIRECTORY);
	for (int depth = 0; depth < 10000 && fd >= 0; depth++) {
		int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
		close(fd);
		fd = next;
	}
	unlinkat(fd, "deepest", 0);
	for (int depth = 10000; depth > 0 && fd >= 0; depth--) {
		int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY);
		close(fd);
		fd = parent;
		unlinkat(fd, "middle", 0);
		EXPECT_EQ(unlinkat(fd, "d", AT_REMOVEDIR), 0);
	}
	close(fd);

}

// The order of the walk, as the file system sees it: every folder and file the
// scan opens, in order. A pre-order walk opens each folder before anything
// inside it, and everything inside it before its next sibling. The files are
// applications, which are opened (a file whose type alone is checked is not).
TEST_F(Checker, OpensEachSubtreeWholeAfterItsFolder)
{
	MakeTree(mRoot, {{"b/2", APP, "foo/a"}, {"b/c/3", APP, "foo/a"}, {"b/c/4", APP, "foo/a"},
		{"a/1", APP, "foo/a"}, {"d", APP, "foo/a"}, {"e/f/g/5", APP, "foo/a"}});
	int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	ASSERT_GE(watcher, 0);
	std::map<int, std::string> folders;
	for (const char* folder : {"", "/a", "/b", "/b/c", "/e", "/e/f", "/e/f/g"})
		folders[inotify_add_watch(watcher, (mRoot + folder).c_str(), IN_OPEN)] = folder;

	SetOptions({});
	Scan(mRoot, {});
	std::vector<std::string> opened;
	alignas(inotify_event) char buffer[65536];
	ssize_t length;
	while ((length = read(watcher, buffer, sizeof(buffer))) > 0) {
		for (char* p = buffer; p < buffer + length;) {
			inotify_event* event = (inotify_event*)p;
			if (event->len > 0) {
				std::string path = folders[event->wd] + "/" + event->name;
				// The first opening counts: a finding's picture may open its file again.
				if (std::find(opened.begin(), opened.end(), path) == opened.end())
					opened.push_back(path);
			}
			p += sizeof(inotify_event) + event->len;
		}
	}
	close(watcher);

	std::vector<std::string> expected = {"/a", "/a/1", "/b", "/b/2", "/b/c", "/b/c/3", "/b/c/4",
		"/d", "/e", "/e/f", "/e/f/g", "/e/f/g/5"};
	std::vector<std::string> sorted = opened;
	std::sort(sorted.begin(), sorted.end());
	ASSERT_EQ(sorted, expected);
	for (const char* folder : {"/a", "/b", "/b/c", "/e", "/e/f", "/e/f/g"}) {
		std::string prefix = std::string(folder) + "/";
		size_t at = std::find(opened.begin(), opened.end(), folder) - opened.begin();
		size_t inside = 0;
		for (const std::string& path : expected)
			inside += path.compare(0, prefix.size(), prefix) == 0;
		for (size_t i = at + 1; i <= at + inside; i++)
			EXPECT_EQ(opened[i].compare(0, prefix.size(), prefix), 0) << opened[i] << " in " << folder;
	}
	EXPECT_EQ(PageCounts(), (Counts{6, 6, 0, 6, 0}));
}

namespace {

// The scan on its own: every finding as "kind group path [from][: error]",
// paths relative to the tree, in the order they came.
class CollectingSink : public CFindingSink {
public:
	explicit CollectingSink(const std::string& root) : mRoot(root + "/") {}
	bool Found(const CFinding& finding) override
	{
		std::string text = std::to_string(int(finding.kind)) + " " + finding.Group() + " "
			+ std::string(finding.path).substr(mRoot.size());
		if (finding.convertedFrom != nullptr)
			text += std::string(" from ") + finding.convertedFrom;
		if (finding.error != nullptr)
			text += std::string(": ") + finding.error;
		mFindings.push_back(text);
		return true;
	}
	std::vector<std::string> Sorted() const
	{
		std::vector<std::string> sorted = mFindings;
		std::sort(sorted.begin(), sorted.end());
		return sorted;
	}

private:
	std::string mRoot;
	std::vector<std::string> mFindings;
};

void RunScan(CScan* scan, const std::string& root, const CScanOptions& options,
	const std::vector<std::pair<const char*, const char*>>& rules)
{
	scan->StartRun(options);
	for (const auto& rule : rules)
		scan->AddRule(rule.first, rule.second);
	BEntry entry(root.c_str());
	scan->CheckDir(&entry);
	scan->FinishRun();
}

}

TEST_F(Checker, ScanWithoutThePageHandsEveryFindingToItsSink)
{
	MakeTree(mRoot, {{"untyped"}, {"d/renamed", "foo/bar"}, {"d/fixed", "image/jpg"},
		{"d/same", "foo/same"}, {"app", APP, "bad signature", "foo/a\nimage/png"}});
	CMediaTypeList types;
	types.LoadRegisteredTypes();
	CollectingSink sink(mRoot);
	CScan scan(&types, &sink);
	CScanOptions options;
	options.conversion = true;
	// A rule to the type itself changes nothing: no conversion.
	RunScan(&scan, mRoot, options, {{"foo/bar", "bar/baz"}, {"image/jpg", "image/jpeg"},
		{"foo/same", "foo/same"}});
	EXPECT_EQ(sink.Sorted(), (std::vector<std::string>{"1 bar/baz d/renamed from foo/bar",
		"1 foo/same d/same", "2 bad signature app", "3 foo/a app",
		"5 <file type missing> untyped"}));
	EXPECT_EQ(scan.Findings(), 5);
	EXPECT_EQ(scan.Converted(), 2);
	EXPECT_EQ(scan.Files(), 5);
	EXPECT_EQ(scan.Folders(), 1);
}

// A rule whose new type cannot be written (no right to write, a read-only
// volume) converts nothing: not counted, the file is reported under the
// type it still has, and the failed write is a finding with the reason.
TEST_F(Checker, AConversionThatCannotBeWrittenIsNeitherCountedNorHidden)
{
	const std::vector<std::pair<const char*, const char*>> rules = {
		{"image/jpg", "image/jpeg"}, {"foo/bar", "bar/baz"}};
	CMediaTypeList types;
	types.LoadRegisteredTypes();
	CScanOptions options;
	options.conversion = true;
	auto check = [&](const std::string& root, const std::string& why) {
		SCOPED_TRACE(why);
		CollectingSink sink(root);
		CScan scan(&types, &sink);
		RunScan(&scan, root, options, rules);
		EXPECT_EQ(sink.Sorted(), (std::vector<std::string>{"1 foo/bar b", "1 image/jpg a",
			"10 <unwritable> a: " + why, "10 <unwritable> b: " + why}));
		EXPECT_EQ(scan.Converted(), 0);
		EXPECT_EQ(GetType(root + "/a"), "image/jpg");
		EXPECT_EQ(GetType(root + "/b"), "foo/bar");
	};

	MakeTree(mRoot, {{"a", "image/jpg"}, {"b", "foo/bar"}});
	for (const char* name : {"/a", "/b"})
		chmod((mRoot + name).c_str(), 0444);
	{
		WithoutFileRights rights;
		check(mRoot, "Permission denied");
	}

	REQUIRE_ROOT();
	Mount volume(mDir, "ro", "readonly");
	ASSERT_TRUE(volume.Mounted());
	MakeTree(volume.Point(), {{"a", "image/jpg"}, {"b", "foo/bar"}});
	ASSERT_TRUE(ChildProcess::RunQuietly({"mount", "-o", "remount,ro", volume.Point()}));
	check(volume.Point(), "Read-only file system");
}

namespace {

// The page's run as the program makes it, off the window's thread and with
// threads walking, while this thread handles the window's events: what the
// list then holds ("All Items") and the counts.
struct PageRun {
	std::string allItems;
	Counts counts;
	int32 groups;
};

PageRun ScanOffTheWindow(const std::string& root, int threads)
{
	CTabIllegalProbe::List(gPage)->Empty();
	const bool started = CTabIllegalProbe::Start(gPage, root, threads);
	gWin->Unlock();
	while (started && !CTabIllegalProbe::Filed(gPage)) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
		usleep(500);
	}
	gWin->Lock();
	CTabIllegalProbe::Stop(gPage);
	gPage->ToClipboard(CTabBase::CPY_ALL);
	return PageRun{QGuiApplication::clipboard()->text().toStdString(), PageCounts(),
		CTabIllegalProbe::List(gPage)->TypeCount()};
}

// Every kind of finding, spread over nested folders: illegal and untyped
// files, applications with illegal signatures and supported types, one type
// illegal as a file's type, a signature and a supported type at once, and an
// application that reports its own path twice in one group.
std::vector<File> EveryKindOfFinding()
{
	std::vector<File> files;
	for (int i = 0; i < 600; i++) {
		std::string folder = "top" + std::to_string(i % 5) + "/mid" + std::to_string(i % 7)
			+ (i % 3 == 0 ? "/deep" + std::to_string(i % 2) : "");
		File file{folder + "/f" + std::to_string(i)};
		switch (i % 6) {
			case 0: file.type = "text/plain"; break;
			case 1: file.type = "foo/bar"; break;
			case 2: break;
			case 3: file.type = "image/jpg"; break;
			case 4:
				file.type = APP;
				file.signature = "foo/bar";
				file.supported = "foo/bar\ntext/plain\nbad type";
				break;
			case 5:
				file.type = APP;
				file.signature = "application/x-vnd.fine";
				file.supported = "image/jpg";
				break;
		}
		files.push_back(file);
	}
	return files;
}

// A sink for the scan alone, safe for many walking threads: it counts the
// batches and the findings, and drops the go flag at its first batch.
class StoppingSink : public CFindingSink {
public:
	explicit StoppingSink(std::atomic<bool>* go) : mGo(go) {}
	bool Found(const CFinding&) override { return FoundBatch(nullptr, 1) == 1; }
	int32 FoundBatch(const CFinding*, int32 count) override
	{
		std::lock_guard<std::mutex> guard(mLock);
		if (mBatches++ == 0) {
			mStopped = std::chrono::steady_clock::now();
			mGo->store(false);
		} else
			mAfterStop++;
		return count;
	}
	std::chrono::steady_clock::time_point Stopped() const { return mStopped; }
	int AfterStop() const { return mAfterStop; }

private:
	std::atomic<bool>* mGo;
	std::mutex mLock;
	int mBatches = 0;
	int mAfterStop = 0;
	std::chrono::steady_clock::time_point mStopped;
};

// The batches the scan hands over, in order, from a single walking thread.
class BatchSink : public CFindingSink {
public:
	bool Found(const CFinding& finding) override { return FoundBatch(&finding, 1) == 1; }
	int32 FoundBatch(const CFinding* findings, int32 count) override
	{
		mSizes.push_back(count);
		for (int32 i = 0; i < count; i++)
			mPaths.push_back(findings[i].path);
		return count;
	}
	std::vector<int32> mSizes;
	std::vector<std::string> mPaths;
};

size_t OpenDescriptors()
{
	size_t count = 0;
	if (DIR* fds = opendir("/proc/self/fd")) {
		while (readdir(fds) != nullptr)
			count++;
		closedir(fds);
	}
	return count;
}

// The most descriptors the process holds beyond those open before, looked at
// every half millisecond while work runs.
size_t MostDescriptorsDuring(const std::function<void()>& work)
{
	const size_t before = OpenDescriptors();
	std::atomic<bool> working{true};
	std::atomic<size_t> most{0};
	std::thread counter([&] {
		while (working) {
			most = std::max(most.load(), OpenDescriptors());
			usleep(500);
		}
	});
	work();
	working = false;
	counter.join();
	return most.load() > before ? most.load() - before : 0;
}

// The file manager's picture of a file, as 256 bytes.
std::string TrackerIcon(const std::string& path)
{
	BNode node(path.c_str());
	BNodeInfo info(&node);
	BBitmap icon(MICON_RECT, B_CMAP8);
	if (info.GetTrackerIcon(&icon, B_MINI_ICON) != B_OK)
		return std::string();
	return std::string(static_cast<const char*>(icon.Bits()), icon.BitsLength());
}

std::string Picture(const BBitmap* icon)
{
	return icon == nullptr ? std::string()
		: std::string(static_cast<const char*>(icon->Bits()), icon->BitsLength());
}

}

// However many threads walk, the list and the counts are those of one
// thread: rows are placed by their text, and a file's findings come from the
// one thread that checked it, in the order it found them.
TEST_F(Checker, ThreadsWalkingTogetherListWhatOneThreadLists)
{
	MakeTree(mRoot, EveryKindOfFinding());
	SetOptions({});
	PageRun alone = ScanOffTheWindow(mRoot, 1);
	EXPECT_EQ(alone.counts, (Counts{110, 600, 0, 700, 0}));
	EXPECT_EQ(alone.groups, 4);
	for (int run = 0; run < 12; run++) {
		SCOPED_TRACE(run);
		PageRun together = ScanOffTheWindow(mRoot, 8);
		EXPECT_EQ(together.counts, alone.counts);
		EXPECT_EQ(together.groups, alone.groups);
		ASSERT_EQ(together.allItems, alone.allItems);
	}
}

TEST_F(Checker, AStopReachesEveryWalkingThreadAndEndsTheWalk)
{
	std::vector<File> files;
	for (int i = 0; i < 8000; i++)
		files.push_back({std::string("d").append(std::to_string(i % 160)).append("/f").append(std::to_string(i)), "foo/bar",
			nullptr, nullptr, ""});
	MakeTree(mRoot, files);
	CMediaTypeList types;
	types.LoadRegisteredTypes();
	std::atomic<bool> go{true};
	StoppingSink sink(&go);
	CScan scan(&types, &sink, &go);
	CScanOptions options;
	options.threads = 8;
	scan.StartRun(options);
	BEntry entry(mRoot.c_str());
	scan.CheckDir(&entry);
	double afterStop = std::chrono::duration<double>(std::chrono::steady_clock::now()
		- sink.Stopped()).count();
	scan.FinishRun();
	EXPECT_FALSE(go.load()) << "the walk did not end by the stop";
	EXPECT_LT(afterStop, 1.0) << "every thread had ended within a second of the stop";
	// A thread may already be handing a batch over when another stops the walk; after that
	// each thread drops what it holds.
	EXPECT_LT(sink.AfterStop(), options.threads) << "at most the batches already on their way";
	EXPECT_LT(scan.Files(), 8000);
}

// A batch is at most a thousand findings, handed over in the order found.
TEST_F(Checker, FindingsReachTheSinkInBatchesInTheirOrder)
{
	std::vector<File> files;
	for (int i = 0; i < 2500; i++)
		files.push_back({std::string("f").append(std::to_string(10000 + i)), "foo/bar", nullptr, nullptr, ""});
	MakeTree(mRoot, files);
	CMediaTypeList types;
	types.LoadRegisteredTypes();
	BatchSink sink;
	CScan scan(&types, &sink);
	scan.StartRun(CScanOptions());
	BEntry entry(mRoot.c_str());
	scan.CheckDir(&entry);
	scan.FinishRun();
	EXPECT_EQ(scan.Findings(), 2500);
	EXPECT_GE(sink.mSizes.size(), 3u);
	EXPECT_LE(*std::max_element(sink.mSizes.begin(), sink.mSizes.end()), 1000);
	// The order of a single thread is the folder's listing order.
	std::vector<std::string> listed;
	BDirectory folder(mRoot.c_str());
	BEntry file;
	while (folder.GetNextEntry(&file) == B_OK)
		listed.push_back(file.Path());
	EXPECT_EQ(sink.mPaths, listed);
}

// Each of eight deep branches has a thread of its own, and still the walk
// keeps no more folders open than one thread would.
TEST_F(Checker, ThreadsKeepTheOpenFoldersBoundedInTotal)
{
	for (int branch = 0; branch < 8; branch++) {
		std::string path = mRoot + "/b" + std::to_string(branch);
		ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
		for (int depth = 0; depth < 200; depth++) {
			path += "/d";
			ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
		}
		MakeTree(mRoot, {{path.substr(mRoot.size() + 1) + "/deepest", "foo/deep"}});
	}
	SetOptions({});
	PageRun run;
	const size_t most = MostDescriptorsDuring([&] { run = ScanOffTheWindow(mRoot, 8); });
	EXPECT_EQ(run.counts.folders, 8 * 201);
	EXPECT_EQ(run.counts.findings, 8);
	// An open folder holds two descriptors (the folder and its listing); a
	// checked application one more per thread.
	EXPECT_LE(most, size_t(2 * 128 + 8 + 16));
}

// Chains of folders one inside the other under root, named name (each level
// holding files f0, f1, ... with an illegal type), made with relative calls so
// no path is too long to make.
void MakeChains(const std::string& root, int chains, int depth, const std::string& name,
	int files)
{
	for (int chain = 0; chain < chains; chain++) {
		int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
		std::string top = "c" + std::to_string(chain);
		for (int level = 0; level < depth && fd >= 0; level++) {
			const char* folder = level == 0 ? top.c_str() : name.c_str();
			ASSERT_EQ(mkdirat(fd, folder, 0755), 0);
			int next = openat(fd, folder, O_RDONLY | O_DIRECTORY);
			close(fd);
			fd = next;
			for (int i = 0; i < files && fd >= 0; i++) {
				int file = openat(fd, std::string("f").append(std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
				ASSERT_EQ(fsetxattr(file, "user.mime_type", "foo/chained", 11, 0), 0);
				close(file);
			}
		}
		ASSERT_GE(fd, 0);
		close(fd);
	}
}

// Everything inside the open folder fd, however deep, then fd itself is closed.
void RemoveInside(int fd)
{
	DIR* listing = fdopendir(fd);
	std::vector<std::pair<std::string, bool>> entries;
	while (struct dirent* entry = readdir(listing)) {
		std::string name = entry->d_name;
		if (name != "." && name != "..")
			entries.push_back({name, entry->d_type == DT_DIR});
	}
	for (const auto& [name, folder] : entries) {
		if (folder)
			RemoveInside(openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY));
		unlinkat(fd, name.c_str(), folder ? AT_REMOVEDIR : 0);
	}
	closedir(listing);
}

// The paths of a pre-order walk, as a recursion over the listings gives them.
void PreOrder(const std::string& path, std::vector<std::string>* files)
{
	DIR* listing = opendir(path.c_str());
	while (struct dirent* entry = readdir(listing)) {
		std::string name = entry->d_name;
		if (name == "." || name == "..")
			continue;
		if (entry->d_type == DT_DIR)
			PreOrder(path + "/" + name, files);
		else
			files->push_back(path + "/" + name);
	}
	closedir(listing);
}

// Deeper than the folders one thread keeps open: the shallow ones are closed
// on the way down and never opened again, and still every finding comes in
// the order of a pre-order walk.
TEST_F(Checker, ADeepWalkKeepsItsOrderWithoutReopeningFolders)
{
	MakeChains(mRoot, 2, 300, "d", 3);
	std::vector<std::string> expected;
	PreOrder(mRoot, &expected);
	CMediaTypeList types;
	types.LoadRegisteredTypes();
	BatchSink sink;
	CScan scan(&types, &sink);
	scan.StartRun(CScanOptions());
	int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
	ASSERT_GE(inotify_add_watch(watch, (mRoot + "/c0/d").c_str(), IN_OPEN), 0);
	BEntry entry(mRoot.c_str());
	scan.CheckDir(&entry);
	scan.FinishRun();
	EXPECT_EQ(scan.Folders(), 2 * 300);
	EXPECT_EQ(sink.mPaths, expected);
	// A folder near the top of a chain is opened once, to be listed.
	char events[65536];
	ssize_t length = read(watch, events, sizeof(events));
	close(watch);
	int opened = 0;
	for (ssize_t at = 0; at < length;) {
		const inotify_event* event = reinterpret_cast<const inotify_event*>(events + at);
		opened += event->len == 0 ? 1 : 0;
		at += ssize_t(sizeof(inotify_event) + event->len);
	}
	EXPECT_EQ(opened, 1);
}

// Folders whose paths are too long to be opened in one look-up are shared out
// among the threads like the others, and the threads still list what one
// thread lists, with the open folders bounded.
TEST_F(Checker, FoldersWithTooLongPathsAreSharedOutAmongTheThreads)
{
	MakeChains(mRoot, 4, 180, std::string(30, 'n'), 2);
	SetOptions({});
	PageRun alone = ScanOffTheWindow(mRoot, 1);
	EXPECT_EQ(alone.counts.folders, 4 * 180);
	EXPECT_EQ(alone.counts.findings, 4 * 180 * 2);
	PageRun together;
	const size_t most = MostDescriptorsDuring([&] { together = ScanOffTheWindow(mRoot, 8); });
	EXPECT_EQ(together.counts, alone.counts);
	ASSERT_EQ(together.allItems, alone.allItems);
	EXPECT_LE(most, size_t(2 * 128 + 2 * 128 + 16));
	RemoveInside(open(mRoot.c_str(), O_RDONLY | O_DIRECTORY));
}

// An application may list thousands of supported types: up to 64 KiB, kept
// in an inode of its own on ext4 with ea_inode. Every line is checked, the
// last one too: here every 400th is illegal, and the last.
TEST_F(Checker, EverySupportedTypeOfALongListIsChecked)
{
	REQUIRE_ROOT();
	Mount volume(mDir, "long", nullptr, "ext4", nullptr, "32M", "ea_inode");
	ASSERT_TRUE(volume.Mounted());
	std::string lines;
	char line[32];
	for (int i = 0; i < 4096; i++) {
		bool illegal = i % 400 == 0 || i == 4095;
		std::snprintf(line, sizeof(line), illegal ? "foo/t%010d\n" : "text/x-t%07d\n", i);
		lines += line;
	}
	ASSERT_EQ(lines.size(), 65536u);
	MakeTree(volume.Point(), {{"tool", APP, nullptr, lines.c_str()}});
	SetOptions({});
	Scan(volume.Point(), {});
	EXPECT_EQ(CTabIllegalProbe::Findings(gPage), 12);
	ASSERT_EQ(CTabIllegalProbe::List(gPage)->TypeCount(), 12);
	EXPECT_STREQ(CTabIllegalProbe::List(gPage)->FullListItemAt(2 * 11)->Text(), "foo/t0000004095");
}

TEST_F(Checker, EveryUntypedFileShowsItsOwnPicture)
{
	// Programs and documents without a type, mixed: whichever the walk meets
	// first must not decide the picture of the others.
	QTemporaryDir dir;
	const std::string root = dir.path().toStdString();
	MakeTree(root, {{"a-tool"}, {"a-text"}, {"b-tool"}, {"b-text"}});
	for (const char* tool : {"a-tool", "b-tool"})
		chmod((root + "/" + tool).c_str(), 0755);
	const std::string toolPicture = TrackerIcon(root + "/a-tool");
	if (toolPicture.empty() || toolPicture == TrackerIcon(root + "/a-text"))
		GTEST_SKIP() << "the icon theme draws programs and documents alike";
	SetOptions({});
	Scan(root, {});
	CListView* list = CTabIllegalProbe::List(gPage);
	ASSERT_EQ(list->FullListCountItems(), 5);
	for (int32 i = 1; i < 5; i++) {
		CListItem* row = list->FullListItemAt(i);
		SCOPED_TRACE(row->Text());
		EXPECT_TRUE(Picture(row->Icon()) == TrackerIcon(row->Text()));
	}
}

// Each line counts what it names: wrong types in the files that carry
// them, the other kinds on lines of their own; the page's lines begin with a
// blank, the command line's do not.
TEST(CheckerStatus, TextInEveryForm)
{
	auto status = [](std::initializer_list<int32> counts) {
		CScan::TStatus made;
		int32* fields[] = {&made.wrongTypes, &made.wrongFiles, &made.parameterTypes,
			&made.parameterFiles, &made.untyped, &made.unreadable, &made.unwritable,
			&made.converted, &made.identified, &made.files, &made.folders};
		size_t i = 0;
		for (int32 count : counts)
			*fields[i++] = count;
		return made;
	};
	const int32 most = 2147483647;
	struct Case {
		CScan::TStatus status;
		const char* lead;
		const char* text;
	} cases[] = {
		{status({}), " ", ""},
		{status({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}), " ", " Tested 1 file in 0 folders"},
		{status({2, 5, 0, 0, 0, 0, 0, 3, 1, 120, 14}), " ", " Found 2 wrong MIME types in 5 files\n"
			" Converted 3 MIME types;   Identified 1 MIME type\n Tested 120 files in 14 folders"},
		{status({1, 1, 0, 0, 0, 0, 0, 1, 0, 2, 1}), " ", " Found 1 wrong MIME type in 1 file\n"
			" Converted 1 MIME type\n Tested 2 files in 1 folder"},
		{status({0, 0, 0, 0, 0, 0, 0, 4, 0, 9, 2}), " ", " Converted 4 MIME types\n"
			" Tested 9 files in 2 folders"},
		{status({0, 0, 0, 0, 0, 0, 0, 0, 2, 9, 2}), " ", " Identified 2 MIME types\n"
			" Tested 9 files in 2 folders"},
		{status({1, 1, 1, 2, 3, 1, 2, 0, 0, 9, 2}), " ", " Found 1 wrong MIME type in 1 file\n"
			" Found 1 MIME type with parameters in 2 files\n Found 3 files without a MIME type\n"
			" Could not read 1 file or folder\n Could not write the type of 2 files\n"
			" Tested 9 files in 2 folders"},
		// A folder that cannot be opened is no empty run.
		{status({0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}), " ", " Could not read 1 file or folder\n"
			" Tested 0 files in 0 folders"},
		{status({2, 3, 0, 0, 2, 2, 0, 1, 1, 9, 2}), "", "Found 2 wrong MIME types in 3 files\n"
			"Found 2 files without a MIME type\nCould not read 2 files or folders\n"
			"Converted 1 MIME type;  Identified 1 MIME type\nTested 9 files in 2 folders"},
		{status({most, most, most, most, most, most, most, most, most, most, most}), " ",
			" Found 2147483647 wrong MIME types in 2147483647 files\n Found 2147483647 MIME types "
			"with parameters in 2147483647 files\n Found 2147483647 files without a MIME type\n"
			" Could not read 2147483647 files or folders\n Could not write the type of 2147483647 "
			"files\n Converted 2147483647 MIME types;   Identified 2147483647 MIME types\n"
			" Tested 2147483647 files in 2147483647 folders"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(CScan::StatusText(c.status, c.lead), c.text);
}

// The copies are text other programs can take: a name from another locale
// and a control character in a type are written as the window shows them,
// \xNN, and the rest stays as it is. (The command's output to a pipe keeps
// the exact bytes.)
TEST_F(Checker, CopiesAreUtf8WithWhatIsNotAsTheWindowShowsIt)
{
	MakeTree(mRoot, {{"caf\xE9", "foo/\x01odd"}, {"na\xC3\xAFve", "foo/\x01odd"}});
	SetOptions({});
	Scan(mRoot, {});
	gPage->ToClipboard(CTabBase::CPY_ALL);
	EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
		"foo/\\x01odd\n" + mRoot + "/caf\\xE9\n" + mRoot + "/na\xC3\xAFve\n");
	// The same as the window draws the row.
	CListView* list = CTabIllegalProbe::List(gPage);
	EXPECT_EQ(qt_convert::text(list->FullListItemAt(1)->Text()),
		QString::fromStdString(mRoot + "/caf\\xE9"));
}

TEST_F(Checker, PageShowsTheStatusAndCopiesRows)
{
	MakeTree(mRoot, {{"b", "foo/b"}, {"a", "foo/a"}, {"c", "foo/b"}});
	SetOptions({});
	Scan(mRoot, {});
	gPage->ShowState(nullptr);
	EXPECT_STREQ(CTabIllegalProbe::InfoView(gPage)->Text(),
		" Found 2 wrong MIME types in 3 files\n Tested 3 files in 0 folders");
	gPage->ShowState("as it is");
	EXPECT_STREQ(CTabIllegalProbe::InfoView(gPage)->Text(), "as it is");

	const std::string line(LINE);
	const std::string a = mRoot + "/a\n", b = mRoot + "/b\n", c = mRoot + "/c\n";
	gPage->ToClipboard(CTabBase::CPY_DISPLAYED);
	EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "foo/a\n" + line + "foo/b\n");
	gPage->ToClipboard(CTabBase::CPY_ALL);
	EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
		"foo/a\n" + a + line + "foo/b\n" + b + c);
	gPage->CollapseExpand(false);
	CTabIllegalProbe::List(gPage)->Select(2);
	EXPECT_TRUE(gPage->ListIsSelected());
	gPage->ToClipboard(CTabBase::CPY_SELECTED);
	EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "foo/b\n");
	gPage->ToClipboard(CTabBase::CPY_DISPLAYED);
	EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
		"foo/a\n" + a + line + "foo/b\n" + b + c);
	gPage->CollapseExpand(true);
	EXPECT_EQ(CTabIllegalProbe::List(gPage)->CountItems(), 2);
	EXPECT_TRUE(gPage->ListIsOutline());
	EXPECT_FALSE(gPage->ListIsEmpty());
	CTabIllegalProbe::List(gPage)->Empty();
	EXPECT_TRUE(gPage->ListIsEmpty());
}

TEST_F(Checker, OptionsAreStoredUnderTheirKeys)
{
	SetOptions({true, false, false, true, true});
	gPage->PutPrefs();
	struct Case {
		const char* key;
		bool value;
	} cases[] = {
		{"TAB:Illegal: Auto-Identify", true}, {"TAB:Illegal: Auto-Conversion", false},
		{"TAB:Illegal: Check App-Signatures", false}, {"TAB:Illegal: Check Supported Types", true},
		{"TAB:Illegal: Check Case Sensitive", true},
	};
	for (const Case& c : cases)
		EXPECT_EQ(GPrefsMain->Get(c.key, !c.value), c.value) << c.key;
}

namespace {

int32 IndexOfDevice(dev_t device, int32 from = 0)
{
	const BList* boxes = CTabIllegalProbe::VolumeList(gPage);
	for (int32 i = from; i < boxes->CountItems(); i++) {
		if (dev_t(((CVolumeItem*)boxes->ItemAt(i))->Device()) == device)
			return i;
	}
	return -1;
}

CVolumeItem* BoxOf(dev_t device)
{
	int32 index = IndexOfDevice(device);
	return index < 0 ? nullptr : (CVolumeItem*)CTabIllegalProbe::VolumeList(gPage)->ItemAt(index);
}

void UntickAll()
{
	const BList* boxes = CTabIllegalProbe::VolumeList(gPage);
	for (int32 i = 0; i < boxes->CountItems(); i++)
		((CVolumeItem*)boxes->ItemAt(i))->SetValue(B_CONTROL_OFF);
}

// Lets the window thread (this one, holding the window's lock) handle events
// until the condition holds, for at most a few seconds.
template <typename Condition>
bool WhileEventsRun(Condition done)
{
	gWin->Unlock();
	QElapsedTimer clock;
	clock.start();
	while (!done() && clock.elapsed() < 20000) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		usleep(1000);
	}
	gWin->Lock();
	return done();
}

}

TEST_F(Checker, VolumeBoxesFollowMountsInDescendingByteOrder)
{
	REQUIRE_ROOT();
	Mount alpha(mDir, "a", "alpha"), beta(mDir, "b", "Beta"), gamma(mDir, "g", "gamma");
	ASSERT_TRUE(alpha.Mounted() && beta.Mounted() && gamma.Mounted());
	UntickAll();
	// The mount notices reach the page through the window.
	EXPECT_TRUE(WhileEventsRun([&] {
		return IndexOfDevice(alpha.Device()) >= 0 && IndexOfDevice(beta.Device()) >= 0
			&& IndexOfDevice(gamma.Device()) >= 0;
	}));
	int32 a = IndexOfDevice(alpha.Device()), b = IndexOfDevice(beta.Device()),
		g = IndexOfDevice(gamma.Device());
	ASSERT_TRUE(a >= 0 && b >= 0 && g >= 0);
	EXPECT_LT(g, a);
	EXPECT_LT(a, b);
	EXPECT_STREQ(BoxOf(alpha.Device())->Label(), "alpha");

	// Stacked without gaps; the scroll range is what does not fit.
	const BList* boxes = CTabIllegalProbe::VolumeList(gPage);
	float y = 0;
	for (int32 i = 0; i < boxes->CountItems(); i++) {
		CVolumeItem* box = (CVolumeItem*)boxes->ItemAt(i);
		EXPECT_EQ(box->Frame().top, y);
		EXPECT_EQ(box->Frame().left, 5);
		y = box->Frame().bottom;
		if (box->Icon() == nullptr)
			EXPECT_EQ(box->TextPos().x, box->IconPos().x);
		else
			EXPECT_EQ(box->TextPos().x, box->IconPos().x + 22);
	}
	float minimum, maximum;
	CTabIllegalProbe::VolumeScroll(gPage)->ScrollBar(B_VERTICAL)->GetRange(&minimum, &maximum);
	float visible = CTabIllegalProbe::VolumeScroll(gPage)->Bounds().Height() - 4;
	EXPECT_EQ(minimum, 0);
	EXPECT_EQ(maximum, y > visible ? y - visible : 0);

	// The button follows the ticks, also when a ticked volume goes.
	BoxOf(gamma.Device())->SetValue(B_CONTROL_ON);
	EXPECT_TRUE(CTabIllegalProbe::Button(gPage)->IsEnabled());
	BoxOf(gamma.Device())->SetValue(B_CONTROL_OFF);
	EXPECT_FALSE(CTabIllegalProbe::Button(gPage)->IsEnabled());
	BoxOf(beta.Device())->SetValue(B_CONTROL_ON);
	EXPECT_TRUE(CTabIllegalProbe::Button(gPage)->IsEnabled());
	gPage->RemVolume(int32(beta.Device()));
	EXPECT_EQ(IndexOfDevice(beta.Device()), -1);
	EXPECT_FALSE(CTabIllegalProbe::Button(gPage)->IsEnabled());

	// A second notice for a listed device gives a second box, first of the two.
	CVolumeItem* first = BoxOf(alpha.Device());
	gPage->AddVolume(int32(alpha.Device()));
	int32 again = IndexOfDevice(alpha.Device());
	EXPECT_NE(BoxOf(alpha.Device()), first);
	EXPECT_GE(IndexOfDevice(alpha.Device(), again + 1), 0);
	for (const Mount* mount : {&alpha, &alpha, &gamma})
		gPage->RemVolume(int32(mount->Device()));
	EXPECT_EQ(IndexOfDevice(alpha.Device()), -1);

	// A volume in memory is not offered.
	Mount memory(mDir, "m", nullptr, "tmpfs");
	gPage->AddVolume(int32(memory.Device()));
	EXPECT_EQ(IndexOfDevice(memory.Device()), -1);

	// An unmount notice takes the box away.
	std::unique_ptr<Mount> passing(new Mount(mDir, "p", "passing"));
	dev_t device = passing->Device();
	EXPECT_TRUE(WhileEventsRun([&] { return IndexOfDevice(device) >= 0; }));
	passing.reset();
	EXPECT_TRUE(WhileEventsRun([&] { return IndexOfDevice(device) < 0; }));
}

TEST_F(Checker, RunOverATickedVolumeEndsByItselfAndStopsWhenAsked)
{
	REQUIRE_ROOT();
	if (gOwnPage)
		GTEST_SKIP() << "the main window has no checker page of its own yet";
	Mount volume(mDir, "v", "scanned", "ext4", nullptr, "64M");
	ASSERT_TRUE(volume.Mounted());
	std::vector<File> files;
	for (int i = 0; i < 3000; i++)
		files.push_back({"dir" + std::to_string(i % 30) + "/f" + std::to_string(i), "foo/bar",
			nullptr, nullptr, ""});
	MakeTree(volume.Point(), files);
	UntickAll();
	if (IndexOfDevice(volume.Device()) < 0)
		gPage->AddVolume(int32(volume.Device()));
	BoxOf(volume.Device())->SetValue(B_CONTROL_ON);
	SetOptions({});

	// A run that ends by itself is wound up by the window.
	gPage->StartStop(false);
	EXPECT_STREQ(CTabIllegalProbe::Button(gPage)->Label(), "Stop checking");
	EXPECT_FALSE(CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_IDENTIFY)->IsEnabled());
	ASSERT_TRUE(WhileEventsRun([] { return !gPage->ThreadRuns(); }));
	EXPECT_EQ(PageCounts(), (Counts{31, 3000, 0, 3000, 0}));
	EXPECT_EQ(CTabIllegalProbe::List(gPage)->FullListCountItems(), 3001);
	EXPECT_STREQ(CTabIllegalProbe::Button(gPage)->Label(), "Check for illegal MIME Types");
	EXPECT_TRUE(CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_IDENTIFY)->IsEnabled());
	EXPECT_FALSE(BoxOf(volume.Device())->IsSelected());
	EXPECT_STREQ(CTabIllegalProbe::InfoView(gPage)->Text(),
		" Found 1 wrong MIME type in 3000 files\n Tested 3000 files in 31 folders");

	// Stopped midway: what was found stays, nothing follows; a volume that
	// goes meanwhile keeps its box alive for the run until it ends. One
	// thread walks, so the run is still going when the stop comes: nothing
	// of the run waits for this thread.
	for (int i = 0; i < 40000; i++)
		files.push_back({"more" + std::to_string(i % 100) + "/g" + std::to_string(i), "foo/baz",
			nullptr, nullptr, ""});
	MakeTree(volume.Point(), std::vector<File>(files.begin() + 3000, files.end()));
	Mount late(mDir, "late", "late");
	const int32 threads = CPrefs::Main().Int32(PREFS_CHK_THREADS);
	GPrefsMain->Put(PREFS_CHK_THREADS, int32(1));
	gPage->StartStop(false);
	GPrefsMain->Put(PREFS_CHK_THREADS, threads);
	gWin->Unlock();
	QElapsedTimer clock;
	clock.start();
	while (CTabIllegalProbe::Findings(gPage) < 200 && clock.elapsed() < 10000)
		usleep(1000);
	gWin->Lock();
	gPage->AddVolume(int32(late.Device()));
	EXPECT_FALSE(BoxOf(late.Device())->IsEnabled());
	gPage->RemVolume(int32(volume.Device()));
	gPage->StartStop(false);
	ASSERT_FALSE(gPage->ThreadRuns());
	EXPECT_TRUE(BoxOf(late.Device())->IsEnabled());
	int32 rows = CTabIllegalProbe::List(gPage)->FullListCountItems();
	gWin->Unlock();
	for (int i = 0; i < 20; i++)
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	gWin->Lock();
	EXPECT_EQ(CTabIllegalProbe::List(gPage)->FullListCountItems(), rows);
	EXPECT_EQ(rows - CTabIllegalProbe::List(gPage)->TypeCount(), CTabIllegalProbe::Findings(gPage));
	EXPECT_LT(CTabIllegalProbe::Files(gPage), 43000);
	gPage->RemVolume(int32(late.Device()));
}

TEST_F(Checker, PageLayoutAndItsVolumeBoxesOnScreen)
{
	BRect bounds = gPage->Bounds();
	BRect button = CTabIllegalProbe::Button(gPage)->Frame();
	EXPECT_EQ(button.right, bounds.right);
	EXPECT_EQ(button.bottom, bounds.bottom);
	BRect check = CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_SUPPORTED)->Parent()->Frame();
	BRect automatic = CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_IDENTIFY)->Parent()->Frame();
	EXPECT_EQ(check.left, 0);
	EXPECT_EQ(check.bottom, bounds.bottom);
	EXPECT_EQ(automatic.left, check.right + BORDER);
	EXPECT_EQ(automatic.bottom, bounds.bottom);
	// The four check boxes one below the other, the box just below the last.
	EXPECT_EQ(CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_SUPPORTED)->Frame().top,
		CTabIllegal::FirstOptionTop(static_cast<BBox*>(CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_SUPPORTED)->Parent())));
	EXPECT_GE(CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_SUPPORTED)->Frame().top, 10);
	EXPECT_EQ(CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_SIGNATURES)->Frame().top, CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_SUPPORTED)->Frame().bottom);
	EXPECT_EQ(CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_CONTENT)->Frame().top, CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_CASE)->Frame().bottom);
	EXPECT_EQ(check.Height(), CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_CONTENT)->Frame().bottom + BORDER - 1);
	BRect text = CTabIllegalProbe::InfoView(gPage)->Parent()->Frame();
	EXPECT_EQ(text.left, 0);
	EXPECT_EQ(text.bottom, check.top - BORDER);
	BRect volumes = CTabIllegalProbe::VolumeScroll(gPage)->Frame();
	EXPECT_EQ(volumes.left, text.right + BORDER);
	EXPECT_EQ(volumes.right, button.right);
	EXPECT_EQ(volumes.bottom, button.top - BORDER);
	BRect list = CTabIllegalProbe::List(gPage)->Parent()->Frame();
	EXPECT_LT(list.bottom, check.top < text.top ? check.top : text.top);

	REQUIRE_ROOT();
	Mount volume(mDir, "shown", "shown");
	ASSERT_TRUE(volume.Mounted());
	if (IndexOfDevice(volume.Device()) < 0)
		gPage->AddVolume(int32(volume.Device()));
	CVolumeItem* box = BoxOf(volume.Device());
	ASSERT_NE(box, nullptr);
	// Counts the pixels near a colour (text is drawn smoothed).
	auto count = [&](rgb_color wanted) {
		gWin->Unlock();
		std::unique_ptr<BBitmap> picture(render_view(box));
		gWin->Lock();
		int found = 0;
		for (int32 y = 0; y <= picture->Bounds().bottom; y++) {
			for (int32 x = 0; x <= picture->Bounds().right; x++) {
				rgb_color c = picture->ColorAt(x, y);
				found += std::abs(c.red - wanted.red) < 40 && std::abs(c.green - wanted.green) < 40
					&& std::abs(c.blue - wanted.blue) < 40;
			}
		}
		return found;
	};
	const rgb_color yellow = {255, 233, 0, 255}, red = {255, 0, 0, 255};
	EXPECT_GT(count(yellow), 100);
	EXPECT_EQ(count(red), 0);
	box->Select(true);
	EXPECT_GT(count(red), 0);
	box->Select(false);

	// The icon is drawn faded unless the box is on.
	if (box->Icon() != nullptr) {
		auto icon = [&] {
			gWin->Unlock();
			std::unique_ptr<BBitmap> picture(render_view(box));
			gWin->Lock();
			std::vector<uint32> pixels;
			BPoint at = box->IconPos();
			for (int32 y = 0; y < 16; y++) {
				for (int32 x = 0; x < 16; x++) {
					rgb_color c = picture->ColorAt(int32(at.x) + x, int32(at.y) + y);
					pixels.push_back(uint32(c.red) << 16 | uint32(c.green) << 8 | c.blue);
				}
			}
			return pixels;
		};
		std::vector<uint32> off = icon();
		box->SetValue(B_CONTROL_ON);
		EXPECT_NE(icon(), off);
		box->SetValue(B_CONTROL_OFF);
		EXPECT_EQ(icon(), off);
	}
	gPage->RemVolume(int32(volume.Device()));
}

// Every finding of a run, as "PATH TYPE CONTENT kind KIND", paths below the root.
class ContentSink : public CFindingSink {
public:
	explicit ContentSink(const std::string& root) : mRoot(root + "/") {}
	bool Found(const CFinding& finding) override
	{
		std::lock_guard<std::mutex> guard(mLock);
		std::string path = finding.path;
		if (path.compare(0, mRoot.size(), mRoot) == 0)
			path = path.substr(mRoot.size());
		mFound.push_back(path + " " + finding.type + " "
			+ (finding.content != nullptr ? finding.content : "-") + " kind "
			+ std::to_string(int(finding.kind)));
		return true;
	}
	std::vector<std::string> Sorted()
	{
		std::sort(mFound.begin(), mFound.end());
		return mFound;
	}

private:
	std::string mRoot;
	std::mutex mLock;
	std::vector<std::string> mFound;
};

// A stored type the file's bytes contradict is a finding of its own kind, on a
// loop-mounted ext4: its own type, an alias and a parent are right, a type of
// another kind is not, and empty and plain text files are never judged. Off
// by default; letter case follows the case mode.
TEST_F(Checker, ATypeTheBytesContradictIsAContentFinding)
{
	QTemporaryDir place;
	std::unique_ptr<Mount> volume;
	std::string root = mRoot;
	if (geteuid() == 0) {
		volume = std::make_unique<Mount>(place, "content", nullptr, "ext4", nullptr, "16M");
		ASSERT_TRUE(volume->Mounted());
		root = volume->Point();
	}
	std::vector<std::string> stored, contradicted;
	ASSERT_TRUE(WriteContentTable(root, &stored, &contradicted));
	ASSERT_EQ(contradicted.size(), 13u) << "every sample with a definite content";
	std::vector<std::string> expected;
	for (const std::string& line : contradicted)
		expected.push_back(line + " kind 4");
	SetAttr(root + "/right/picture.png", "user.mime_type", "IMAGE/PNG");
	CMediaTypeList types;
	const std::string preset = JoinedLines(RegisteredListLines(stored), '\0');
	types.LoadPreset(preset.data(), preset.size());

	for (int threads : {1, 3}) {
		for (bool content : {false, true}) {
			SCOPED_TRACE(std::to_string(threads) + " threads, content " + (content ? "on" : "off"));
			ContentSink sink(root);
			CScan scan(&types, &sink);
			CScanOptions options;
			options.content = content;
			options.threads = threads;
			RunScan(&scan, root, options, {});
			EXPECT_EQ(sink.Sorted(), content ? expected : std::vector<std::string>());
			EXPECT_EQ(scan.Findings(), content ? int(expected.size()) : 0);
		}
	}
	ContentSink sink(root);
	CScan scan(&types, &sink);
	CScanOptions options;
	options.content = true;
	options.caseSensitive = true;
	RunScan(&scan, root, options, {});
	const std::vector<std::string> found = sink.Sorted();
	EXPECT_EQ(std::count(found.begin(), found.end(), "right/picture.png IMAGE/PNG - kind 1"), 1)
		<< "in the case-sensitive mode the capitals are not registered";
}

// The page's fourth box "Content" runs the same check: the finding is filed
// under the stored type and described by what the bytes show.
TEST_F(Checker, ThePagesContentBoxHoldsTypesAgainstTheBytes)
{
	ASSERT_NE(CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_CONTENT), nullptr);
	EXPECT_EQ(CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_CONTENT)->Value(), B_CONTROL_OFF) << "off by default";
	WriteContentSample(mRoot, ContentSamples()[0]);
	SetAttr(mRoot + "/picture.png", "user.mime_type", "image/jpeg");
	SetOptions(Options());
	Scan(mRoot, {});
	EXPECT_TRUE(Rows(mRoot).empty());
	CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_CONTENT)->SetValue(B_CONTROL_ON);
	Scan(mRoot, {});
	CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_CONTENT)->SetValue(B_CONTROL_OFF);
	EXPECT_EQ(Rows(mRoot), (std::vector<std::string>{"image/jpeg (1)", "  4 picture.png"}));
	CListItem* row = CTabIllegalProbe::List(gPage)->FullListItemAt(1);
	ASSERT_NE(row, nullptr);
	EXPECT_EQ(std::string(CListView::InfoText(row).String()),
		"File: " + mRoot + "/picture.png\nError:  Content is image/png");

	// Bytes that cannot be read are said, with the system's reason.
	SetAttr(mRoot + "/picture.png", "user.mime_type", "image/png");
	chmod((mRoot + "/picture.png").c_str(), 0);
	CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_CONTENT)->SetValue(B_CONTROL_ON);
	{
		WithoutFileRights rights;
		Scan(mRoot, {});
	}
	CTabIllegalProbe::Option(gPage, CTabIllegal::OPT_CONTENT)->SetValue(B_CONTROL_OFF);
	chmod((mRoot + "/picture.png").c_str(), 0644);
	EXPECT_EQ(Rows(mRoot), (std::vector<std::string>{"<unreadable> (1)", "  7 picture.png"}));
	EXPECT_STREQ(CListView::InfoText(CTabIllegalProbe::List(gPage)->FullListItemAt(1)).String(),
		("Path:  " + mRoot + "/picture.png\nError:  Permission denied").c_str());
}

// Stored values as HTTP writes them: a legal type with well-formed
// parameters is a finding of its own kind under the whole value; anything
// else about it is an illegal type as before.
TEST_F(Checker, ALegalTypeWithParametersIsItsOwnKindAndABrokenOneStaysIllegal)
{
	struct Case {
		const char* value;
		int kind;  // 0: no finding
		bool caseSensitive = false;
	} cases[] = {
		{"text/html; charset=UTF-8", CFinding::eParameters},
		{"text/html;charset=UTF-8", CFinding::eParameters},
		{"text/html \t;\tcharset=\"utf-8\" ", CFinding::eParameters},
		{"text/html;;", CFinding::eParameters},
		{"text/html;", CFinding::eParameters},
		{"text/plain; a=b; c=\"d;e \\\" f\"", CFinding::eParameters},
		{"image/x-mine; q=1", CFinding::eParameters},
		{"TEXT/HTML; charset=x", CFinding::eParameters},
		{"TEXT/HTML; charset=x", CFinding::eFile, true},
		{"text/html; charset", CFinding::eFile},
		{"text/html; charset=", CFinding::eFile},
		{"text/html; ch@rset=x", CFinding::eFile},
		{"text/html; charset=\"open", CFinding::eFile},
		{"text/html; charset=a b", CFinding::eFile},
		{"text/htm; charset=UTF-8", CFinding::eFile},
		{"foo/bar; charset=UTF-8", CFinding::eFile},
		{"text/html\n", CFinding::eFile},
		{"text/html", 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.value);
		QTemporaryDir dir;
		const std::string root = dir.path().toStdString();
		MakeTree(root, {{"f", c.value}});
		Options options;
		options.caseSensitive = c.caseSensitive;
		SetOptions(options);
		Scan(root, {});
		const std::vector<std::string> none;
		EXPECT_EQ(Rows(root), c.kind == 0 ? none : (std::vector<std::string>{std::string(c.value)
			+ " (1)", "  " + std::to_string(c.kind) + " f"}));
	}
	// The group says what is wrong.
	MakeTree(mRoot, {{"p", "text/html; charset=UTF-8"}});
	SetOptions({});
	Scan(mRoot, {});
	EXPECT_STREQ(CListView::InfoText(CTabIllegalProbe::List(gPage)->FullListItemAt(0)).String(),
		"MIME type:  text/html; charset=UTF-8\nError:  MIME type with parameters");
}

// With Conversion on, a rule for the whole value wins; else the value loses
// its parameters and its charset moves to user.charset, unless that holds
// another one: then nothing is written and the file stays a finding.
TEST_F(Checker, ConversionDropsTheParametersAndKeepsTheCharsetBeside)
{
	struct Case {
		const char* name;
		const char* value;
		const char* charsetBefore;
		std::vector<std::pair<const char*, const char*>> rules;
		const char* typeAfter;
		const char* charsetAfter;  // "": none
		int32 converted;
		int32 findings;
	} cases[] = {
		{"charset moves", "text/html; charset=UTF-8", nullptr, {}, "text/html", "UTF-8", 1, 0},
		{"quoted charset", "text/plain;charset=\"iso-8859-1\"", nullptr, {}, "text/plain",
			"iso-8859-1", 1, 0},
		{"no charset", "text/html; level=1", nullptr, {}, "text/html", "", 1, 0},
		{"the same charset", "text/html; charset=utf-8", "UTF-8", {}, "text/html", "UTF-8", 1, 0},
		{"another charset", "text/html; charset=UTF-8", "ISO-8859-1", {},
			"text/html; charset=UTF-8", "ISO-8859-1", 0, 1},
		{"a rule of the whole value", "text/html; charset=UTF-8", nullptr,
			{{"text/html; charset=UTF-8", "text/plain"}}, "text/plain", "", 1, 0},
		{"a rule of the bare type does not apply", "text/html; charset=UTF-8", nullptr,
			{{"text/html", "text/plain"}}, "text/html", "UTF-8", 1, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		QTemporaryDir dir;
		const std::string root = dir.path().toStdString();
		MakeTree(root, {{"f", c.value}});
		SetAttr(root + "/f", "user.charset", c.charsetBefore);
		SetOptions({false, true});
		Scan(root, c.rules);
		EXPECT_EQ(GetType(root + "/f"), c.typeAfter);
		char charset[64];
		const ssize_t length = getxattr((root + "/f").c_str(), "user.charset", charset,
			sizeof(charset));
		EXPECT_EQ(length < 0 ? std::string() : std::string(charset, size_t(length)),
			c.charsetAfter);
		EXPECT_EQ(CTabIllegalProbe::Converted(gPage), c.converted);
		EXPECT_EQ(CTabIllegalProbe::Findings(gPage), c.findings);
	}
}
