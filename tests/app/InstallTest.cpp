// What `cmake --install` puts where a desktop finds it, staged in a DESTDIR as
// a package build does: the program, its pages where it looks for them, the
// desktop entry, the AppStream description, the icons and the live guard's
// user service, all passing the desktop's and systemd's own validators.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "common/BuildConfig.h"
#include "tests/common/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

const char* const PREFIX = "/opt/typewarden-test";

// Runs the tool to its end, DESTDIR set when one is given; whether it exited
// with 0, with what it wrote into *output (its errors go to the test's own).
bool RunTool(const std::string& program, const std::vector<std::string>& arguments,
	std::string* output, const char* destdir = nullptr)
{
	ChildProcess tool;
	tool.SetEnv("DESTDIR", destdir);
	const bool ran = tool.Start(program, arguments, true, true) && tool.Wait(60000);
	*output = tool.Output();
	return ran && tool.ExitedWith(0);
}

std::string Read(const fs::path& path)
{
	std::ifstream file(path);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

}  // namespace

TEST(Install, StagedInADestdirEverythingIsInPlaceAndPassesTheValidators)
{
	QTemporaryDir destdir;
	ASSERT_TRUE(destdir.isValid());
	const std::string staged = destdir.path().toStdString();
	std::string output;
	ASSERT_TRUE(RunTool("cmake", {"--install", TW_BINARY_DIR, "--prefix", PREFIX}, &output,
		staged.c_str())) << output;
	const fs::path root = fs::path(staged) / fs::path(PREFIX).relative_path();

	const fs::path program = root / "bin/typewarden";
	ASSERT_TRUE(fs::is_regular_file(program));
	EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
	// The program finds its pages from its own folder, the way it was installed.
	const fs::path docu = fs::weakly_canonical(program.parent_path() / DOCU_FOLDER);
	EXPECT_EQ(docu, fs::weakly_canonical(root / "share/typewarden/docu"));
	for (const char* page : {"index.html", "install.html", "usage.html", "guide.html",
			 "author.html", "legal.html", "todo.html", "history.html", "style.css", "usage.png"})
		EXPECT_TRUE(fs::is_regular_file(docu / page)) << page;
	EXPECT_NE(Read(docu / "index.html").find(std::string("Typewarden v") + PROGRAM_VERSION),
		std::string::npos);
	EXPECT_EQ(Read(docu / "index.html").find("@PROJECT_VERSION@"), std::string::npos);

	// One reverse-DNS name for the entry, the AppStream id and the window's app
	// id (QGuiApplication::desktopFileName, WindowTest).
	const std::string id = PROGRAM_APP_ID;
	EXPECT_EQ(id, "example.korvath.typewarden");
	const fs::path entry = root / "share/applications" / (id + ".desktop");
	const std::string text = Read(entry);
	EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
	const std::string lines[] = {"Type=Application", "Name=Typewarden", "Icon=typewarden",
		"Terminal=false", "Exec=" + std::string(PREFIX) + "/bin/typewarden"};
	for (const std::string& line : lines)
		EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line;
	EXPECT_TRUE(RunTool("desktop-file-validate", {entry.string()}, &output)) << output;

	const fs::path metainfo = root / "share/metainfo" / (id + ".metainfo.xml");
	const std::string component = Read(metainfo);
	EXPECT_NE(component.find(std::string("<release version=\"") + PROGRAM_VERSION),
		std::string::npos);
	EXPECT_NE(component.find("<id>" + id + "</id>"), std::string::npos);
	EXPECT_NE(component.find("<launchable type=\"desktop-id\">" + id + ".desktop<"),
		std::string::npos);
	EXPECT_TRUE(RunTool("appstreamcli", {"validate", "--no-net", metainfo.string()}, &output))
		<< output;

	for (const char* size : {"16", "32", "48", "64", "128", "256"}) {
		const fs::path icon = root / "share/icons/hicolor" / (std::string(size) + "x" + size)
			/ "apps/typewarden.png";
		EXPECT_TRUE(fs::is_regular_file(icon)) << size;
	}
	EXPECT_TRUE(fs::is_regular_file(root / "share/icons/hicolor/scalable/apps/typewarden.svg"));
	// The manual page, made from its source in the build: dated and versioned,
	// the commands subsections of COMMANDS, and nothing groff has to warn about
	// on a terminal 80 columns wide.
	const fs::path manPage = root / "share/man/man1/typewarden.1";
	const std::string page = Read(manPage);
	EXPECT_NE(page.find(std::string(".TH TYPEWARDEN 1 \"") + PROGRAM_RELEASE_DATE
		+ "\" \"Typewarden " + PROGRAM_VERSION + "\""), std::string::npos) << page.substr(0, 200);
	EXPECT_NE(page.find("EXIT STATUS"), std::string::npos);
	const size_t commands = page.find("\n.SH COMMANDS\n");
	ASSERT_NE(commands, std::string::npos);
	for (const char* command : {"check", "watch", "update", "types", "rules", "config"}) {
		const size_t at = page.find(std::string("\n.SS ") + command);
		EXPECT_GT(at, commands) << command;
		EXPECT_LT(at, page.find("\n.SH ", commands + 1)) << command;
	}
	ChildProcess man;
	man.SetEnv("MANWIDTH", "80");
	ASSERT_TRUE(man.Start("sh", {"-c", "man --warnings -l \"$1\" 2>&1 >/dev/null", "sh",
		manPage.string()}) && man.Wait(60000));
	EXPECT_TRUE(man.ExitedWith(0));
	EXPECT_EQ(man.Output(), "");
	// The live guard's user service, where systemd finds the units of packages,
	// starting the installed program; systemd's own check of it says nothing
	// (with the staged program in its place, which is not installed yet).
	const fs::path service = root / "lib/systemd/user/typewarden-watch.service";
	const std::string unit = Read(service);
	const std::string exec = "\nExecStart=" + std::string(PREFIX) + "/bin/typewarden watch\n";
	ASSERT_NE(unit.find(exec), std::string::npos) << unit;
	for (const char* line : {"\nSyslogIdentifier=typewarden\n", "\nRestart=on-failure\n",
			 "\nWantedBy=default.target\n"})
		EXPECT_NE(unit.find(line), std::string::npos) << line;
	QTemporaryDir runtime;
	std::string runnable = unit;
	runnable.replace(runnable.find(exec), exec.size(), "\nExecStart=" + program.string()
		+ " watch\n");
	const std::string checked = runtime.filePath("typewarden-watch.service").toStdString();
	std::ofstream(checked) << runnable;
	ChildProcess verify;
	verify.SetEnv("XDG_RUNTIME_DIR", runtime.path().toStdString().c_str());
	verify.MergeErrors();
	ASSERT_TRUE(verify.Start("systemd-analyze", {"--user", "verify", "--man=no", checked})
		&& verify.Wait(60000));
	EXPECT_TRUE(verify.ExitedWith(0)) << verify.Output();
	EXPECT_EQ(verify.Output(), "");
	// share/doc is for reading only, and the licence is the package's copyright.
	EXPECT_FALSE(fs::exists(root / "share/doc"));
	EXPECT_FALSE(fs::exists(fs::path(PREFIX))) << "nothing outside DESTDIR";
}
