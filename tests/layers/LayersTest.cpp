// The program's folders form layers, listed in docs/architecture.md: a source
// includes headers of its own folder and of lower layers only, never of a
// folder of its own layer or above, and Qt only in the platform and the
// folders listed there. The table there is the one list; these tests read it
// and hold every source of the project against it, and check that the build
// itself refuses an include against it.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/ChildProcess.h"
#include "tests/common/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Folders that are not part of the program: they may include anything.
const std::set<std::string> OUTSIDE = {"tests", "benchmarks", "fuzz", "docs", "docu", "desktop",
	"scripts", "tools", "debian", "dist"};

// Folder name -> layer, from the rows "| 2 | `settings`, `ftp` | ... |" of the
// section "## Layers".
std::map<std::string, int> ReadLayers(const fs::path& architecture)
{
	// A file that can't be opened yields no lines and so an empty map, which the callers notice by
	// the missing folders.
	std::ifstream file(architecture);
	std::map<std::string, int> layers;
	// Only rows with a number in the first cell match, which leaves out the heading row and the
	// dashes. The second group ends at the next bar, so names in later columns don't count.
	const std::regex row(R"(^\| (\d+) \| ([^|]*)\|)");
	const std::regex name("`([a-z]+)`");
	bool inSection = false;
	for (std::string line; std::getline(file, line);) {
		// Any second-level heading switches the flag on or off, so a table after the next such
		// heading is ignored; deeper headings leave it alone.
		if (line.rfind("## ", 0) == 0)
			inSection = line == "## Layers";
		std::smatch match;
		if (!inSection || !std::regex_search(line, match, row))
			continue;
		const int layer = std::stoi(match[1]);
		// The iterator below points into this string, so it must be a named copy that lives
		// through the loop.
		const std::string names = match[2];
		for (std::sregex_iterator it(names.begin(), names.end(), name), end; it != end; ++it)
			layers[(*it)[1]] = layer;
	}
	return layers;
}

// The folders besides platform/ that may include Qt, from the line
// "Folders that may include Qt besides `platform`: `a/b`, ..." of that file.
std::set<std::string> ReadQtFolders(const fs::path& architecture)
{
	std::ifstream file(architecture);
	const std::string lead = "Folders that may include Qt besides `platform`:";
	const std::regex name("`([a-z/]+)`");
	std::set<std::string> folders;
	for (std::string line; std::getline(file, line);) {
		if (line.rfind(lead, 0) != 0)
			continue;
		const std::string names = line.substr(lead.size());
		for (std::sregex_iterator it(names.begin(), names.end(), name), end; it != end; ++it)
			folders.insert((*it)[1]);
	}
	return folders;
}

bool InQtFolder(const fs::path& relative, const std::set<std::string>& qtFolders)
{
	const std::string path = relative.generic_string();
	return std::any_of(qtFolders.begin(), qtFolders.end(),
		[&](const std::string& folder) { return path.rfind(folder + "/", 0) == 0; });
}

// Every fault of the tree under root against the layers and the folders that
// may use Qt, one line each. Quoted and angled includes count alike; an include
// whose first folder is no folder of the tree belongs to a system library.
std::vector<std::string> Faults(const fs::path& root, const std::map<std::string, int>& layers,
	const std::set<std::string>& qtFolders)
{
	std::vector<std::string> faults;
	const std::regex include(R"(^\s*#\s*include\s*[<"]([^/">]+)/[^">]*[">])");
	const std::regex qt(R"(^\s*#\s*include\s*<(Q[A-Za-z]*|qt[a-z]*)[/>])");
	for (const fs::directory_entry& top : fs::directory_iterator(root)) {
		const std::string folder = top.path().filename().string();
		if (!top.is_directory() || folder[0] == '.' || folder.rfind("build", 0) == 0
			|| OUTSIDE.count(folder) != 0)
			continue;
		const auto own = layers.find(folder);
		if (own == layers.end()) {
			faults.push_back(folder + "/ is in no layer");
			continue;
		}
		for (const fs::directory_entry& file : fs::recursive_directory_iterator(top.path())) {
			const std::string extension = file.path().extension().string();
			if (extension != ".h" && extension != ".cpp")
				continue;
			const fs::path relative = fs::relative(file.path(), root);
			const bool qtAllowed = folder == "platform" || InQtFolder(relative, qtFolders);
			std::ifstream source(file.path());
			int number = 0;
			for (std::string line; std::getline(source, line);) {
				number++;
				const std::string where = relative.string() + ":" + std::to_string(number) + ": ";
				std::smatch match;
				if (!qtAllowed && std::regex_search(line, match, qt)) {
					faults.push_back(where + line);
					continue;
				}
				if (!std::regex_search(line, match, include) || match[1] == folder
					|| !fs::is_directory(root / std::string(match[1])))
					continue;
				const auto target = layers.find(match[1]);
				if (target == layers.end() || target->second >= own->second)
					faults.push_back(where + line);
			}
		}
	}
	return faults;
}

std::string Joined(const std::vector<std::string>& lines)
{
	std::ostringstream text;
	for (const std::string& line : lines)
		text << line << "\n";
	return text.str();
}

void Write(const fs::path& path, const std::string& text)
{
	// The folders must exist first, as opening a stream creates none. The temporary stream closes
	// at the end of its statement, so the text is on disk before it is read.
	fs::create_directories(path.parent_path());
	std::ofstream(path) << text;
}

// The compile command the build uses for a source of the program.
std::string CompileCommand(const std::string& source)
{
	QFile file(TW_BINARY_DIR "/compile_commands.json");
	if (!file.open(QIODevice::ReadOnly))
		return "";
	for (const QJsonValue& entry : QJsonDocument::fromJson(file.readAll()).array()) {
		const QJsonObject object = entry.toObject();
		if (object["file"].toString().toStdString() == TW_SOURCE_DIR "/" + source)
			return object["command"].toString().toStdString();
	}
	return "";
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
	for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
		text.replace(at, from.size(), to);
}

// Whether a file holding only the include compiles with the flags of the
// given source of the program, as the build compiles that source.
bool CompilesAs(const std::string& source, const std::string& include, const TempFolder& folder)
{
	std::string command = CompileCommand(source);
	EXPECT_NE(command, "") << source << " is not in compile_commands.json";
	const std::string probe = folder.Write("probe.cpp", include + "\nint main() {}\n");
	ReplaceAll(command, TW_SOURCE_DIR "/" + source, probe);
	ChildProcess compiler;
	compiler.MergeErrors();
	const bool started = compiler.Start("/bin/sh", {"-c", command + " -fsyntax-only"});
	return started && compiler.Wait(120000) && compiler.ExitedWith(0);
}

}  // namespace

TEST(Layers, EveryIncludeOfTheProgramPointsDownward)
{
	const std::map<std::string, int> layers = ReadLayers(TW_SOURCE_DIR "/docs/architecture.md");
	ASSERT_EQ(layers.count("platform"), 1u) << "no layer table in docs/architecture.md";
	ASSERT_EQ(layers.count("app"), 1u);
	const std::set<std::string> qtFolders = ReadQtFolders(TW_SOURCE_DIR "/docs/architecture.md");
	EXPECT_EQ(qtFolders, std::set<std::string>{"resources/tools"});
	const std::vector<std::string> faults = Faults(TW_SOURCE_DIR, layers, qtFolders);
	EXPECT_EQ(faults, std::vector<std::string>{}) << Joined(faults);
}

TEST(Layers, UpwardSidewaysAndUnknownIncludesAndFoldersAreFaults)
{
	const fs::path root = fs::path(TW_BINARY_DIR) / "layers-fixture";
	fs::remove_all(root);
	Write(root / "docs/architecture.md",
		"# x\n\n## Layers\n\n| layer | folders |\n|---|---|\n| 0 | `platform` |\n"
		"| 1 | `low` |\n| 2 | `left`, `right` |\n| 3 | `top` |\n\n"
		"Folders that may include Qt besides `platform`: `low/tool`.\n\n"
		"## Other\n\n| 9 | `late` |\n");
	Write(root / "platform/kit/A.h", "#include \"platform/other/B.h\"\n#include <QString>\n");
	Write(root / "low/L.cpp", "#include \"low/L.h\"\n#include \"platform/kit/A.h\"\n");
	Write(root / "low/tool/G.cpp", "#include <QImage>\n");
	Write(root / "low/Q.cpp", "#include <sys/stat.h>\n#include <QtCore/QString>\n");
	Write(root / "left/A.cpp", "#include \"low/L.h\"\n  #include \"right/B.h\"\n");
	Write(root / "left/C.cpp", "#include <low/L.h>\n#include <right/B.h>\n");
	Write(root / "right/sub/B.h", "#include <vector>\n#include \"top/T.h\"\n");
	Write(root / "top/T.cpp", "#include \"left/A.h\"\n#include \"late/Z.h\"\n#include <QWidget>\n");
	Write(root / "late/Z.cpp", "");
	Write(root / "tests/X.cpp", "#include \"top/T.h\"\n#include <QString>\n");
	Write(root / "platform/kit/Q.h", "#include \"low/L.h\"\n");

	const std::map<std::string, int> layers = ReadLayers(root / "docs/architecture.md");
	EXPECT_EQ(layers, (std::map<std::string, int>{{"platform", 0}, {"low", 1}, {"left", 2},
		{"right", 2}, {"top", 3}}));
	const std::set<std::string> qtFolders = ReadQtFolders(root / "docs/architecture.md");
	EXPECT_EQ(qtFolders, std::set<std::string>{"low/tool"});
	std::vector<std::string> faults = Faults(root, layers, qtFolders);
	std::sort(faults.begin(), faults.end());
	EXPECT_EQ(faults, (std::vector<std::string>{"late/ is in no layer",
		"left/A.cpp:2:   #include \"right/B.h\"", "left/C.cpp:2: #include <right/B.h>",
		"low/Q.cpp:2: #include <QtCore/QString>", "platform/kit/Q.h:1: #include \"low/L.h\"",
		"right/sub/B.h:2: #include \"top/T.h\"", "top/T.cpp:2: #include \"late/Z.h\"",
		"top/T.cpp:3: #include <QWidget>"}));
	fs::remove_all(root);
}

// The build holds the layers itself: compiled with the flags of a library's
// own sources, an include of a layer above or beside it, or of Qt, fails,
// while one of a layer below compiles.
TEST(Layers, TheBuildRefusesAnIncludeAgainstTheLayers)
{
	struct Case {
		const char* source;
		const char* include;
		bool compiles;
	};
	const Case cases[] = {
		{"scan/CScan.cpp", "#include \"checker/CTabIllegal.h\"", false},
		{"scan/CScan.cpp", "#include <checker/CTabIllegal.h>", false},
		{"scan/CScan.cpp", "#include <QString>", false},
		{"checker/CTabIllegal.cpp", "#include \"registered/CTabRegistered.h\"", false},
		{"tabs/CTabBase.cpp", "#include \"findings/CListView.h\"", false},
		{"platform/support/BString.cpp", "#include \"common/Constants.h\"", false},
		{"checker/CTabIllegal.cpp", "#include \"scan/CScan.h\"", true},
		{"scan/CScan.cpp", "#include <platform/support/BString.h>", true},
	};
	TempFolder folder;
	for (const Case& c : cases)
		EXPECT_EQ(CompilesAs(c.source, c.include, folder), c.compiles) << c.source << ": " << c.include;
}
