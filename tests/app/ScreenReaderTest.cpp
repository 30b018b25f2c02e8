// The real program read through the real AT-SPI bus, as a screen reader
// reads it: in a private D-Bus session with its own accessibility bus and a
// real X server, a script ticks a volume box and presses the check button by
// their accessible actions, then reads the checker page's tree: the tab
// list, the option boxes and the volume list's box with their names and
// states, the findings list's rows and the status text.
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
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

// Where an object is on the screen.
struct Extents {
	int x = 0, y = 0, width = 0, height = 0;

	// Objects placed edge to edge share their edge's pixels: one pixel is no
	// overlap.
	bool Overlaps(const Extents& other) const
	{
		return x + 1 < other.x + other.width && other.x + 1 < x + width
			&& y + 1 < other.y + other.height && other.y + 1 < y + height;
	}
	bool Holds(const Extents& inner) const
	{
		return inner.x + 1 >= x && inner.y + 1 >= y && inner.x + inner.width <= x + width + 1
			&& inner.y + inner.height <= y + height + 1;
	}
};

// One object of the tree as the script prints it.
struct Node {
	int depth;
	std::string role;
	std::string name;
	std::string states;
	Extents extents;

	bool Has(const std::string& state) const
	{
		return ("," + states + ",").find("," + state + ",") != std::string::npos;
	}
	std::string Said() const { return role + " \"" + name + "\""; }
};

std::vector<Node> ParseTree(const std::string& text)
{
	std::vector<Node> nodes;
	std::istringstream lines(text);
	for (std::string line; std::getline(lines, line);) {
		const size_t start = line.find_first_not_of(' ');
		const size_t bar = line.find('|');
		const size_t place = line.rfind('|');
		const size_t last = place != std::string::npos && place > 0 ? line.rfind('|', place - 1)
			: std::string::npos;
		if (start == std::string::npos || bar == std::string::npos || last == std::string::npos
				|| last <= bar)
			continue;
		Node node{int(start / 2), line.substr(start, bar - start),
			line.substr(bar + 1, last - bar - 1), line.substr(last + 1, place - last - 1), {}};
		std::sscanf(line.c_str() + place + 1, "%d,%d,%d,%d", &node.extents.x, &node.extents.y,
			&node.extents.width, &node.extents.height);
		nodes.push_back(node);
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

// Every shown child of the node lies within it and covers no other, down the
// tree; the rows a list scrolls through and what a scroll bar holds aside.
void ExpectApart(const std::vector<Node>& nodes, size_t parent, int* checked)
{
	std::vector<size_t> shown;
	for (size_t i = parent + 1; i < nodes.size() && nodes[i].depth > nodes[parent].depth; i++) {
		const Node& child = nodes[i];
		if (child.depth == nodes[parent].depth + 1 && child.Has("showing")
				&& child.extents.width > 0 && child.extents.height > 0)
			shown.push_back(i);
	}
	for (size_t i = 0; i < shown.size(); i++) {
		const Node& child = nodes[shown[i]];
		(*checked)++;
		EXPECT_TRUE(nodes[parent].extents.Holds(child.extents))
			<< child.Said() << " is cut off by " << nodes[parent].Said();
		for (size_t j = i + 1; j < shown.size(); j++)
			EXPECT_FALSE(child.extents.Overlaps(nodes[shown[j]].extents))
				<< child.Said() << " and " << nodes[shown[j]].Said() << " overlap";
		if (child.role != "list" && child.role != "tree" && child.role != "table"
				&& child.role != "scroll bar")
			ExpectApart(nodes, shown[i], checked);
	}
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

	// Laid out whole: on the page no control covers another or is cut off
	// by what holds it (also at larger text: WindowAt144Dpi runs this test).
	const Node* page = Find(tree, "panel", "Illegal MIME Types");
	ASSERT_NE(page, nullptr);
	int checked = 0;
	ExpectApart(tree, size_t(page - tree.data()), &checked);
	EXPECT_GT(checked, 20) << output;
}
