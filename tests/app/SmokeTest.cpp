// The real program in a real X server: it starts with a fresh home, shows its
// window, hands a second start over to the first, quits on Ctrl+Q, on the
// signals of a logout and never with its About box, and leaves its settings
// behind; without a display it says so and ends.
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include "platform/app/BMessage.h"
#include "platform/storage/BFile.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/XServer.h"

namespace {

const char* const PROGRAM = TW_BINARY_DIR "/bin/typewarden";

// An XWD dump of a true-colour ZPixmap screen (24 or 32 bits per pixel) as an
// image; null otherwise.
QImage ImageFromXwd(const QByteArray& dump)
{
	auto word = [&](int index) -> quint32 {
		const uchar* p = reinterpret_cast<const uchar*>(dump.constData()) + 4 * index;
		return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
	};
	if (dump.size() < 100)
		return QImage();
	const quint32 headerSize = word(0), format = word(2), width = word(4), height = word(5);
	const quint32 byteOrder = word(7), pixelBytes = word(11) / 8, bytesPerLine = word(12);
	const qint64 start = qint64(headerSize) + 12 * qint64(word(19));
	if (format != 2 || (pixelBytes != 3 && pixelBytes != 4) || width == 0 || height == 0
		|| bytesPerLine < pixelBytes * width
		|| start + qint64(bytesPerLine) * height > dump.size())
		return QImage();
	QImage image(int(width), int(height), QImage::Format_RGB32);
	const uchar* pixels = reinterpret_cast<const uchar*>(dump.constData()) + start;
	for (quint32 y = 0; y < height; y++) {
		const uchar* line = pixels + qint64(y) * bytesPerLine;
		for (quint32 x = 0; x < width; x++) {
			const uchar* p = line + pixelBytes * x;
			const quint32 value = byteOrder == 0
				? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16
				: quint32(p[pixelBytes - 1]) | quint32(p[pixelBytes - 2]) << 8
					| quint32(p[pixelBytes - 3]) << 16;
			image.setPixel(int(x), int(y), 0xff000000u | value);
		}
	}
	return image;
}

// What clients tell the window manager through the root window: the startup
// notifications they end and the windows that ask for the focus, with their
// time.
class RootWatch {
public:
	explicit RootWatch(const std::string& display)
		: mConnection(xcb_connect(display.c_str(), nullptr))
	{
		if (xcb_connection_has_error(mConnection))
			return;
		const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root;
		const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
		xcb_change_window_attributes(mConnection, root, XCB_CW_EVENT_MASK, &mask);
		mBegin = Atom("_NET_STARTUP_INFO_BEGIN");
		mMore = Atom("_NET_STARTUP_INFO");
		mActive = Atom("_NET_ACTIVE_WINDOW");
	}
	~RootWatch() { xcb_disconnect(mConnection); }

	// Waits up to the time for a startup message and a focus request with a
	// time; false when either is missing.
	bool Wait(int milliseconds)
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
		while ((mStartup.empty() || mFocusTime == 0) && std::chrono::steady_clock::now() < end) {
			pollfd entry = {xcb_get_file_descriptor(mConnection), POLLIN, 0};
			poll(&entry, 1, 100);
			while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection)) {
				if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
					Take(*reinterpret_cast<xcb_client_message_event_t*>(event));
				free(event);
			}
		}
		return !mStartup.empty() && mFocusTime != 0;
	}

	const std::vector<std::string>& Startup() const { return mStartup; }
	uint32_t FocusTime() const { return mFocusTime; }

private:
	xcb_atom_t Atom(const char* name)
	{
		xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(mConnection,
			xcb_intern_atom(mConnection, 0, uint16_t(strlen(name)), name), nullptr);
		const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
		free(reply);
		return atom;
	}

	void Take(const xcb_client_message_event_t& message)
	{
		if (message.type == mActive && message.data.data32[1] != 0)
			mFocusTime = message.data.data32[1];
		if (message.type != mBegin && message.type != mMore)
			return;
		if (message.type == mBegin)
			mPart.clear();
		const char* bytes = reinterpret_cast<const char*>(message.data.data8);
		mPart.append(bytes, strnlen(bytes, 20));
		if (strnlen(bytes, 20) < 20)
			mStartup.push_back(mPart);
	}

	xcb_connection_t* mConnection;
	xcb_atom_t mBegin = 0, mMore = 0, mActive = 0;
	std::string mPart;
	std::vector<std::string> mStartup;
	uint32_t mFocusTime = 0;
};

class SmokeTest : public testing::Test {
protected:
	void SetUp() override
	{
		for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
			if (QStandardPaths::findExecutable(tool).isEmpty())
				GTEST_SKIP() << tool << " is not installed: the real program is not tried in an "
					"X server (install xvfb, xdotool and x11-apps)";
		}
		ASSERT_TRUE(std::filesystem::exists(PROGRAM));
		ASSERT_TRUE(mHome.isValid());
		ASSERT_TRUE(mServer.Start());
		QDir(mHome.path()).mkdir("run");
		QFile::setPermissions(mHome.filePath("run"), QFile::ReadOwner | QFile::WriteOwner
			| QFile::ExeOwner);
		mEnvironment = {
			{"DISPLAY", mServer.Display()},
			{"QT_QPA_PLATFORM", "xcb"},
			{"HOME", mHome.path().toStdString()},
			{"XDG_CONFIG_HOME", mHome.filePath("config").toStdString()},
			{"XDG_RUNTIME_DIR", mHome.filePath("run").toStdString()},
			{"LSAN_OPTIONS", "suppressions=" TW_SOURCE_DIR "/tests/app/program-lsan.supp"},
		};
	}

	void SetEnvironment(ChildProcess& process) const
	{
		for (const auto& [name, value] : mEnvironment)
			process.SetEnv(name, value.c_str());
	}

	void Start(ChildProcess& program)
	{
		SetEnvironment(program);
		ASSERT_TRUE(program.Start(PROGRAM, {}, false, true));
	}

	// Runs an X tool to its end; its standard output.
	QString Tool(const std::string& tool, const std::vector<std::string>& arguments,
		int milliseconds = 10000)
	{
		ChildProcess process;
		SetEnvironment(process);
		if (!process.Start(tool, arguments) || !process.Wait(milliseconds))
			return QString();
		return QString::fromStdString(process.Output()).trimmed();
	}

	// The ids of the shown windows titled "Typewarden", once there is one.
	QStringList Windows(int milliseconds)
	{
		for (int waited = 0; waited < milliseconds; waited += 100) {
			const QString ids = Tool("xdotool", {"search", "--onlyvisible", "--name",
				"^Typewarden$"}, 2000);
			if (!ids.isEmpty())
				return ids.split('\n');
			QThread::msleep(100);
		}
		return QStringList();
	}

	// The ids of the program's shown windows.
	QStringList WindowsOf(const ChildProcess& program)
	{
		const QString ids = Tool("xdotool", {"search", "--onlyvisible", "--pid",
			std::to_string(program.Pid())}, 2000);
		return ids.isEmpty() ? QStringList() : ids.split('\n');
	}

	// The program ended by itself with 0 and wrote both of its settings files.
	void ExpectCleanEnd(ChildProcess& program)
	{
		ASSERT_TRUE(program.Wait(20000));
		EXPECT_TRUE(program.ExitedWith(0));
		EXPECT_TRUE(QFile::exists(mHome.filePath("config/Typewarden/Settings")));
		EXPECT_TRUE(QFile::exists(mHome.filePath("config/Typewarden/Conversion Rules")));
	}

	QTemporaryDir mHome;
	XServer mServer;
	std::map<std::string, std::string> mEnvironment;
};

}

TEST_F(SmokeTest, StartsShowsItsWindowHandsOverASecondStartAndQuitsOnCtrlQ)
{
	ChildProcess first;
	Start(first);
	const QStringList windows = Windows(30000);
	ASSERT_EQ(windows.size(), 1) << "no window titled Typewarden appeared";
	QThread::msleep(500);  // the first paint

	// The screen shows a window of many colours (the tiled picture, the
	// controls), not an empty screen.
	const QString shotPath = mHome.filePath("screen.xwd");
	Tool("xwd", {"-root", "-silent", "-out", shotPath.toStdString()});
	QFile shotFile(shotPath);
	ASSERT_TRUE(shotFile.open(QIODevice::ReadOnly));
	const QByteArray dump = shotFile.readAll();
	const QImage screen = ImageFromXwd(dump);
	ASSERT_FALSE(screen.isNull()) << "xwd gave " << dump.size() << " bytes";
	QSet<QRgb> colours;
	for (int y = 30; y < 450; y += 3) {
		for (int x = 30; x < 530; x += 3)
			colours.insert(screen.pixel(x, y));
	}
	EXPECT_GT(colours.size(), 20);
	// TW_SCREENSHOT=path keeps a picture of the window (the documentation's).
	if (const char* keep = getenv("TW_SCREENSHOT")) {
		const QStringList geometry = Tool("xdotool", {"getwindowgeometry", "--shell",
			windows[0].toStdString()}).split('\n');
		QMap<QString, int> values;
		for (const QString& line : geometry)
			values[line.section('=', 0, 0)] = line.section('=', 1).toInt();
		screen.copy(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]).save(keep);
	}

	// A second start hands over to the running one and ends.
	ChildProcess second;
	Start(second);
	EXPECT_TRUE(second.Wait(15000));
	EXPECT_TRUE(second.ExitedWith(0));
	EXPECT_EQ(Windows(1000).size(), 1);
	EXPECT_TRUE(first.Running());
	EXPECT_FALSE(std::filesystem::exists(mHome.filePath("config/Typewarden/Settings").toStdString()));

	// Started by a launcher, the second start hands its startup id over: the
	// running window ends the launch's notification and asks for the focus
	// with the launch's time, which the window manager weighs.
	RootWatch root(mServer.Display());
	ChildProcess launched;
	SetEnvironment(launched);
	launched.SetEnv("DESKTOP_STARTUP_ID", "tw-launcher-42_TIME4242");
	ASSERT_TRUE(launched.Start(PROGRAM, {}, false, true));
	EXPECT_TRUE(launched.Wait(15000));
	EXPECT_TRUE(root.Wait(15000));
	EXPECT_EQ(root.Startup(), std::vector<std::string>{"remove: ID=tw-launcher-42_TIME4242"});
	EXPECT_EQ(root.FocusTime(), 4242u);

	// Ctrl+Q quits, and the settings are written on the way out.
	Tool("xdotool", {"windowfocus", "--sync", windows[0].toStdString()});
	Tool("xdotool", {"key", "--clearmodifiers", "ctrl+q"});
	ASSERT_TRUE(first.Wait(20000)) << "Ctrl+Q did not end the program";
	EXPECT_TRUE(first.ExitedWith(0));

	BFile file(mHome.filePath("config/Typewarden/Settings").toLocal8Bit().constData(),
		B_READ_ONLY);
	BMessage stored;
	ASSERT_EQ(stored.Unflatten(&file), B_OK);
	EXPECT_TRUE(stored.HasRect("WIN:Main: Frame"));
	EXPECT_EQ(stored.GetInt32("WIN:Main: Selected Tab", -1), 0);
}

TEST_F(SmokeTest, TheAboutBoxIsNamedAfterTheWindowAndClosingItEndsNothing)
{
	ChildProcess program;
	Start(program);
	const QStringList windows = Windows(30000);
	ASSERT_EQ(windows.size(), 1);
	Tool("xdotool", {"windowfocus", "--sync", windows[0].toStdString()});
	Tool("xdotool", {"key", "--clearmodifiers", "ctrl+i"});
	QStringList shown;
	for (int i = 0; i < 100 && shown.size() < 2; i++) {
		QThread::msleep(100);
		shown = WindowsOf(program);
	}
	ASSERT_EQ(shown.size(), 2) << "no About box came";
	// Both titled "Typewarden" (the About box has no title of its own), not
	// by the executable's name as Qt would.
	for (const QString& id : shown) {
		EXPECT_EQ(Tool("xdotool", {"getwindowname", id.toStdString()}), "Typewarden");
		if (id != windows[0])
			Tool("xdotool", {"windowfocus", "--sync", id.toStdString()});
	}
	Tool("xdotool", {"key", "Escape"});
	QThread::msleep(1000);
	EXPECT_TRUE(program.Running()) << "closing the About box ended the program";
	EXPECT_EQ(WindowsOf(program).size(), 1);
	program.Terminate();
	ExpectCleanEnd(program);
}

TEST_F(SmokeTest, TheSignalsOfALogoutRunTheCloseSequence)
{
	for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
		SCOPED_TRACE(strsignal(signal));
		QDir(mHome.filePath("config/Typewarden")).removeRecursively();
		ChildProcess program;
		Start(program);
		ASSERT_EQ(Windows(30000).size(), 1);
		program.Signal(signal);
		ExpectCleanEnd(program);
	}
}

TEST_F(SmokeTest, WhatCommandsChangeWhileTheWindowIsOpenOutlivesItsClosing)
{
	ChildProcess program;
	Start(program);
	ASSERT_EQ(Windows(30000).size(), 1);
	auto command = [&](std::vector<std::string> arguments) {
		auto child = std::make_unique<ChildProcess>();
		SetEnvironment(*child);
		EXPECT_TRUE(child->Start(PROGRAM, std::move(arguments)));
		return child;
	};
	for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
			{"config", "set", "TAB:Illegal: Check Case Sensitive", "true"},
			{"rules", "add", "image/jpg", "image/jpeg"}, {"rules", "remove", "image/pnm"}}) {
		auto child = command(arguments);
		EXPECT_TRUE(child->Wait(20000) && child->ExitedWith(0)) << arguments[1];
	}
	// Fifty writers at once, and the window closes among them.
	std::vector<std::unique_ptr<ChildProcess>> writers;
	for (int i = 0; i < 50; i++) {
		writers.push_back(command({"rules", "add", "x/closing-" + std::to_string(i), "x/to"}));
		if (i == 25)
			program.Signal(SIGTERM);
	}
	for (auto& writer : writers)
		EXPECT_TRUE(writer->Wait(20000) && writer->ExitedWith(0));
	ExpectCleanEnd(program);

	auto list = command({"rules", "list"});
	ASSERT_TRUE(list->Wait(20000));
	const std::string rules = list->Output();
	for (int i = 0; i < 50; i++)
		EXPECT_NE(rules.find("x/closing-" + std::to_string(i)), std::string::npos) << i;
	EXPECT_NE(rules.find("image/jpg"), std::string::npos);
	EXPECT_EQ(rules.find("image/pnm"), std::string::npos) << "the removed rule came back";
	auto value = command({"config", "get", "TAB:Illegal: Check Case Sensitive"});
	ASSERT_TRUE(value->Wait(20000));
	EXPECT_EQ(value->Output(), "true\n");
}

TEST(NoDisplay, SaysSoAndEndsWithOne)
{
	ASSERT_TRUE(std::filesystem::exists(PROGRAM));
	QTemporaryDir home;
	ASSERT_TRUE(home.isValid());
	// None set, and one named that nobody serves.
	for (const char* display : {static_cast<const char*>(nullptr), ":97"}) {
		SCOPED_TRACE(display != nullptr ? display : "none");
		ChildProcess program;
		program.SetEnv("DISPLAY", display);
		program.SetEnv("WAYLAND_DISPLAY", nullptr);
		program.SetEnv("QT_QPA_PLATFORM", nullptr);
		program.SetEnv("HOME", home.path().toLocal8Bit().constData());
		program.SetEnv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit().constData());
		program.SetEnv("XDG_RUNTIME_DIR", home.path().toLocal8Bit().constData());
		program.MergeErrors();
		ASSERT_TRUE(program.Start(PROGRAM, {}));
		ASSERT_TRUE(program.Wait(20000));
		EXPECT_TRUE(program.ExitedWith(1)) << "it crashed or ended otherwise";
		const std::string errors = program.Output();
		EXPECT_NE(errors.find("no display found"), std::string::npos) << errors;
		EXPECT_NE(errors.find("DISPLAY"), std::string::npos) << errors;
		EXPECT_NE(errors.find("WAYLAND_DISPLAY"), std::string::npos) << errors;
		EXPECT_EQ(errors.find("Reinstalling"), std::string::npos) << errors;
	}
}
