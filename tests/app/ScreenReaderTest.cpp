// The real program read through the real AT-SPI bus, as a screen reader
// reads it: in a private D-Bus session with its own accessibility bus and a
// real X server, a script ticks a volume box and presses the check button by
// their accessible actions, then reads the checker page's tree: the tab
// list, the option boxes and the volume list's box with their names and
// states, the findings list's rows and the status text.
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/common/ChildProcess.h"
#include "tests/common/LoopMount.h"
#include "tests/common/XServer.h"

namespace {

// Before any thread starts: the volume of this test is seen by no one else.
const bool GPrivateMounts = (UsePrivateMounts(), true);

const char* const PROGRAM = TW_BINARY_DIR "/bin/typewarden";
const char* const SCRIPT = TW_SOURCE_DIR "/tests/app/screen_reader.py";
const char* const PYTHON = "/usr/bin/python3";

// One object of the tree as the script prints it.
struct Node {
	int depth;
	std::string role;
	std::string name;
	std::string states;

	bool Has(const std::string& state) const
	{
		return ("," + states + ",").find("," + state + ",") != std::string::npos;
	}
};

std::vector<Node> ParseTree(const std::string& text)
{
	std::vector<Node> nodes;
	std::istringstream lines(text);
	for (std::string line; std::getline(lines, line);) {
		const size_t start = line.find_first_not_of(' ');
		const size_t bar = line.find('|');
		const size_t last = line.rfind('|');
		if (start == std::string::npos || bar == std::string::npos || bar == last)
			continue;
		nodes.push_back({int(start / 2), line.substr(start, bar - start),
			line.substr(bar + 1, last - bar - 1), line.substr(last + 1)});
	}
	return nodes;
}

const Node* Find(const std::vector<Node>& nodes, const std::string& role, const std::string& name)
{
	for (const Node& node : nodes)
		if (node.role == role && node.name == name)
			return &node;
	return nullptr;
}

// The direct children of the node at that index.
std::vector<Node> ChildrenOf(const std::vector<Node>& nodes, const Node* parent)
{
	std::vector<Node> children;
	for (size_t i = size_t(parent - nodes.data()) + 1; i < nodes.size(); i++) {
		if (nodes[i].depth <= parent->depth)
			break;
		if (nodes[i].depth == parent->depth + 1)
			children.push_back(nodes[i]);
	}
	return children;
}

}

TEST(ScreenReader, ReadsTheCheckerPageThroughTheAccessibilityBus)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "the scanned volume is a real mount: run the tests as root";
	for (const char* tool : {"Xvfb", "dbus-run-session", "at-spi-bus-launcher"})
		if (QStandardPaths::findExecutable(tool).isEmpty()
			&& !std::filesystem::exists(std::string("/usr/libexec/") + tool))
			GTEST_SKIP() << tool << " is missing (install xvfb, dbus-daemon and at-spi2-core)";
	if (!ChildProcess::RunQuietly({PYTHON, "-c", "import pyatspi"}))
		GTEST_SKIP() << "pyatspi is missing (install python3-pyatspi)";

	QTemporaryDir home;
	ASSERT_TRUE(home.isValid());
	Mount volume(home, "volume", "twreader");
	if (!volume.Mounted())
		GTEST_SKIP() << "no loop-mounted ext4 here (mkfs.ext4 and loop devices are needed)";
	const std::string bad = volume.Point() + "/bad.txt";
	ChildProcess::RunQuietly({"touch", bad});
	const char type[] = "text/bogus";
	ASSERT_EQ(setxattr(bad.c_str(), "user.mime_type", type, sizeof type - 1, 0), 0);

	XServer server;
	ASSERT_TRUE(server.Start());
	std::filesystem::create_directories(home.filePath("run").toStdString());
	std::filesystem::permissions(home.filePath("run").toStdString(), std::filesystem::perms::owner_all);
	ChildProcess reader;
	reader.SetEnv("DISPLAY", server.Display().c_str());
	reader.SetEnv("HOME", home.path().toLocal8Bit().constData());
	reader.SetEnv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit().constData());
	reader.SetEnv("XDG_RUNTIME_DIR", home.filePath("run").toLocal8Bit().constData());
	reader.SetEnv("LSAN_OPTIONS", "suppressions=" TW_SOURCE_DIR "/tests/app/program-lsan.supp");
	ASSERT_TRUE(reader.Start("dbus-run-session", {"--", PYTHON, SCRIPT, PROGRAM, "twreader"}));
	ASSERT_TRUE(reader.Wait(180000)) << "the script did not end";
	const std::string output = reader.Output();
	const std::vector<Node> tree = ParseTree(output);
	ASSERT_FALSE(tree.empty()) << output;

	// The tab list and its three tabs, the first selected.
	const Node* tabs = Find(tree, "page tab list", "");
	ASSERT_NE(tabs, nullptr) << output;
	std::vector<std::string> tabNames;
	for (const Node& child : ChildrenOf(tree, tabs))
		if (child.role == "page tab")
			tabNames.push_back(child.name);
	EXPECT_EQ(tabNames, (std::vector<std::string>{"Illegal MIME Types", "Registered MIME Types",
		"Auto-Conversion"}));
	EXPECT_TRUE(Find(tree, "page tab", "Illegal MIME Types")->Has("selected"));
	EXPECT_NE(Find(tree, "panel", "Illegal MIME Types"), nullptr) << "the page, named by its tab";

	// The five option boxes with their defaults, and the ticked volume box.
	struct Box {
		const char* name;
		bool checked;
	};
	const Box boxes[] = {{"Supported Types", true}, {"Application Signatures", true},
		{"Case Sensitive", false}, {"Identify", false}, {"Conversion", false}, {"twreader", true}};
	for (const Box& box : boxes) {
		SCOPED_TRACE(box.name);
		const Node* node = Find(tree, "check box", box.name);
		ASSERT_NE(node, nullptr) << output;
		EXPECT_EQ(node->Has("checked"), box.checked);
		EXPECT_TRUE(node->Has("enabled")) << "the run is over";
		EXPECT_TRUE(node->Has("focusable"));
	}

	// The volume boxes are a list of their own.
	const Node* volumes = Find(tree, "list", "Volumes");
	ASSERT_NE(volumes, nullptr) << output;
	bool listed = false;
	for (const Node& child : ChildrenOf(tree, volumes))
		listed |= child.role == "check box" && child.name == "twreader";
	EXPECT_TRUE(listed) << output;

	// The findings: the type's group, opened through its action, and the file
	// under it (Qt gives the rows of a tree the bus's table cell role).
	const Node* findings = Find(tree, "tree", "Illegal MIME Types");
	ASSERT_NE(findings, nullptr) << "the findings list, named by its page\n" << output;
	std::vector<std::string> rows;
	for (const Node& child : ChildrenOf(tree, findings))
		if (child.role == "table cell")
			rows.push_back(child.name);
	EXPECT_EQ(rows, (std::vector<std::string>{"text/bogus (1)", bad})) << output;
	const Node* group = Find(tree, "table cell", "text/bogus (1)");
	ASSERT_NE(group, nullptr);
	EXPECT_TRUE(group->Has("expandable"));
	EXPECT_TRUE(group->Has("expanded"));
	bool status = false;
	for (const Node& node : tree)
		status |= node.role == "label"
			&& node.name == " Found 1 wrong MIME type in 1 file\\n Tested 1 file in 1 folder";
	EXPECT_TRUE(status) << "the status text is read whole\n" << output;
	EXPECT_NE(Find(tree, "animation", ""), nullptr) << "the busy bar";
}
