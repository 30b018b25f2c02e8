// What `cmake --install` puts where a desktop finds it: the program with its
// documentation beside it, a link to start it, the desktop entry and the icon.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "tests/common/ChildProcess.h"

namespace fs = std::filesystem;

TEST(Install, PutsTheProgramItsPagesTheDesktopEntryAndTheIconInPlace)
{
	QTemporaryDir prefix;
	ASSERT_TRUE(prefix.isValid());
	const fs::path root = prefix.path().toStdString();
	ChildProcess install;
	ASSERT_TRUE(install.Start("cmake", {"--install", TW_BINARY_DIR, "--prefix",
		prefix.path().toStdString()}, false, true));
	ASSERT_TRUE(install.Wait(60000));
	ASSERT_TRUE(install.ExitedWith(0));

	const fs::path program = root / "lib/typewarden/typewarden";
	EXPECT_TRUE(fs::is_regular_file(program));
	EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
	for (const char* page : {"index.html", "install.html", "usage.html", "guide.html",
			 "author.html", "legal.html", "todo.html", "history.html", "style.css"})
		EXPECT_TRUE(fs::is_regular_file(root / "lib/typewarden/docu" / page)) << page;

	// The link leads to the program, so the program finds docu/ beside itself.
	const fs::path link = root / "bin/typewarden";
	ASSERT_TRUE(fs::is_symlink(link));
	EXPECT_EQ(fs::canonical(link), fs::canonical(program));

	std::ifstream entryFile(root / "share/applications/typewarden.desktop");
	ASSERT_TRUE(entryFile.good());
	std::stringstream entry;
	entry << entryFile.rdbuf();
	EXPECT_EQ(entry.str().rfind("[Desktop Entry]\n", 0), 0u);
	const std::string lines[] = {"Type=Application", "Name=Typewarden", "Icon=typewarden",
		"Terminal=false", "Exec=" + link.string()};
	for (const std::string& line : lines)
		EXPECT_NE(entry.str().find("\n" + line + "\n"), std::string::npos) << line;

	EXPECT_TRUE(fs::is_regular_file(root / "share/icons/hicolor/256x256/apps/typewarden.png"));
	EXPECT_TRUE(fs::is_regular_file(root / "share/icons/hicolor/scalable/apps/typewarden.svg"));
	// The manual page, made from its source in the build.
	std::ifstream manual(root / "share/man/man1/typewarden.1");
	std::stringstream page;
	page << manual.rdbuf();
	EXPECT_NE(page.str().find(".TH TYPEWARDEN 1 "), std::string::npos) << page.str().substr(0, 200);
	EXPECT_NE(page.str().find("EXIT STATUS"), std::string::npos);
}
