// The program's folders form layers, listed in docs/architecture.md: a source
// includes headers of its own folder and of lower layers only, never of a
// folder of its own layer or above. The table there is the one list; these
// tests read it and hold every source of the project against it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folders that are not part of the program: they may include anything.
const std::set<std::string> OUTSIDE = {"tests", "benchmarks", "fuzz", "docs", "docu", "desktop",
	"scripts", "tools"};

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

// Every fault of the tree under root against the layers, one line each.
std::vector<std::string> Faults(const fs::path& root, const std::map<std::string, int>& layers)
{
	std::vector<std::string> faults;
	// Captures the first folder of a quoted path. Includes in angle brackets, or of a bare file
	// name without a folder, don't match and are not judged.
	const std::regex include(R"(^\s*#\s*include\s+"([^/"]+)/[^"]*")");
	for (const fs::directory_entry& top : fs::directory_iterator(root)) {
		const std::string folder = top.path().filename().string();
		if (!top.is_directory() || folder[0] == '.' || folder.rfind("build", 0) == 0
			|| OUTSIDE.count(folder) != 0)
			continue;
		const auto own = layers.find(folder);
		if (own == layers.end()) {
			// Without a layer of its own the folder has nothing to compare with, so its sources
			// are not read.
			faults.push_back(folder + "/ is in no layer");
			continue;
		}
		// Subfolders count as part of their top folder: platform/kit/Q.h is held to the layer of
		// platform.
		for (const fs::directory_entry& file : fs::recursive_directory_iterator(top.path())) {
			const std::string extension = file.path().extension().string();
			if (extension != ".h" && extension != ".cpp")
				continue;
			std::ifstream source(file.path());
			int number = 0;
			for (std::string line; std::getline(source, line);) {
				number++;
				std::smatch match;
				if (!std::regex_search(line, match, include) || match[1] == folder)
					continue;
				const auto target = layers.find(match[1]);
				// The end test comes first because target can't be read there. Equal layers are a
				// fault too: left and right are both 2, so neither may include the other.
				if (target == layers.end() || target->second >= own->second)
					faults.push_back(fs::relative(file.path(), root).string() + ":"
						+ std::to_string(number) + ": " + line);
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

}  // namespace

TEST(Layers, EveryIncludeOfTheProgramPointsDownward)
{
	const std::map<std::string, int> layers = ReadLayers(TW_SOURCE_DIR "/docs/architecture.md");
	// Stops here when the table is not found; otherwise the folders would be reported one by one
	// as being in no layer.
	ASSERT_EQ(layers.count("platform"), 1u) << "no layer table in docs/architecture.md";
	ASSERT_EQ(layers.count("app"), 1u);
	EXPECT_EQ(Faults(TW_SOURCE_DIR, layers), std::vector<std::string>{})
		<< Joined(Faults(TW_SOURCE_DIR, layers));
}

TEST(Layers, UpwardSidewaysAndUnknownIncludesAndFoldersAreFaults)
{
	const fs::path root = fs::path(TW_BINARY_DIR) / "layers-fixture";
	// Clears what an interrupted run may have left, since stray files would add faults.
	fs::remove_all(root);
	Write(root / "docs/architecture.md",
		"# x\n\n## Layers\n\n| layer | folders |\n|---|---|\n| 0 | `platform` |\n"
		"| 1 | `low` |\n| 2 | `left`, `right` |\n| 3 | `top` |\n\n## Other\n\n| 9 | `late` |\n");
	Write(root / "platform/kit/A.h", "#include \"platform/other/B.h\"\n");
	Write(root / "low/L.cpp", "#include \"low/L.h\"\n#include \"platform/kit/A.h\"\n");
	Write(root / "left/A.cpp", "#include \"low/L.h\"\n  #include \"right/B.h\"\n");
	Write(root / "right/sub/B.h", "#include <vector>\n#include \"top/T.h\"\n");
	Write(root / "top/T.cpp", "#include \"left/A.h\"\n#include \"late/Z.h\"\n");
	Write(root / "late/Z.cpp", "");
	// The folder tests lies outside the layers, so this upward include must not be reported.
	Write(root / "tests/X.cpp", "#include \"top/T.h\"\n");
	Write(root / "platform/kit/Q.h", "#include \"low/L.h\"\n");

	const std::map<std::string, int> layers = ReadLayers(root / "docs/architecture.md");
	EXPECT_EQ(layers, (std::map<std::string, int>{{"platform", 0}, {"low", 1}, {"left", 2},
		{"right", 2}, {"top", 3}}));
	std::vector<std::string> faults = Faults(root, layers);
	// Directory iteration has no fixed order, so the faults are sorted before they are compared.
	std::sort(faults.begin(), faults.end());
	// The faulty line is quoted with its indentation: two spaces of its own after the one behind
	// the colon make three for left/A.cpp.
	EXPECT_EQ(faults, (std::vector<std::string>{"late/ is in no layer",
		"left/A.cpp:2:   #include \"right/B.h\"", "platform/kit/Q.h:1: #include \"low/L.h\"",
		"right/sub/B.h:2: #include \"top/T.h\"", "top/T.cpp:2: #include \"late/Z.h\""}));
	fs::remove_all(root);
}
