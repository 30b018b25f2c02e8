// The real program in a real X server: it starts with a fresh home, shows its
// window, hands a second start over to the first, quits on Ctrl+Q and leaves
// its settings file behind.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include "platform/app/BMessage.h"
#include "platform/storage/BFile.h"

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

class XServer {
public:
	bool Start()
	{
		// -displayfd 1: the server picks a free display and names it on
		// standard output.
		mServer.start("Xvfb", {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten",
			"tcp"});
		if (!mServer.waitForStarted(5000))
			return false;
		for (int i = 0; i < 100 && !mServer.canReadLine(); i++)
			mServer.waitForReadyRead(100);
		const QByteArray line = mServer.readLine().trimmed();
		if (line.isEmpty())
			return false;
		mDisplay = ":" + QString::fromLatin1(line);
		return true;
	}

	~XServer()
	{
		mServer.terminate();
		if (!mServer.waitForFinished(3000))
			mServer.kill();
		mServer.waitForFinished(1000);
	}

	const QString& Display() const { return mDisplay; }

private:
	QProcess mServer;
	QString mDisplay;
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
		mEnvironment = QProcessEnvironment::systemEnvironment();
		mEnvironment.insert("DISPLAY", mServer.Display());
		mEnvironment.insert("QT_QPA_PLATFORM", "xcb");
		mEnvironment.insert("HOME", mHome.path());
		mEnvironment.insert("XDG_CONFIG_HOME", mHome.filePath("config"));
		mEnvironment.insert("XDG_RUNTIME_DIR", mHome.filePath("run"));
		mEnvironment.insert("LSAN_OPTIONS", "suppressions=" TW_SOURCE_DIR
			"/tests/app/program-lsan.supp");
	}

	void Start(QProcess& program)
	{
		program.setProcessEnvironment(mEnvironment);
		program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
		program.start(PROGRAM, {});
		ASSERT_TRUE(program.waitForStarted(5000));
	}

	// Runs an X tool to its end; its standard output.
	QString Tool(const QString& tool, const QStringList& arguments, int milliseconds = 10000)
	{
		QProcess process;
		process.setProcessEnvironment(mEnvironment);
		process.start(tool, arguments);
		if (!process.waitForFinished(milliseconds)) {
			process.kill();
			process.waitForFinished(1000);
			return QString();
		}
		return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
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

	QTemporaryDir mHome;
	XServer mServer;
	QProcessEnvironment mEnvironment;
};

}

TEST_F(SmokeTest, StartsShowsItsWindowHandsOverASecondStartAndQuitsOnCtrlQ)
{
	QProcess first;
	Start(first);
	const QStringList windows = Windows(30000);
	ASSERT_EQ(windows.size(), 1) << "no window titled Typewarden appeared";
	QThread::msleep(500);  // the first paint

	// The screen shows a window of many colours (the tiled picture, the
	// controls), not an empty screen.
	const QString shotPath = mHome.filePath("screen.xwd");
	Tool("xwd", {"-root", "-silent", "-out", shotPath});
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
			windows[0]}).split('\n');
		QMap<QString, int> values;
		for (const QString& line : geometry)
			values[line.section('=', 0, 0)] = line.section('=', 1).toInt();
		screen.copy(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]).save(keep);
	}

	// A second start hands over to the running one and ends.
	QProcess second;
	Start(second);
	EXPECT_TRUE(second.waitForFinished(15000));
	EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(second.exitCode(), 0);
	EXPECT_EQ(Windows(1000).size(), 1);
	EXPECT_EQ(first.state(), QProcess::Running);
	EXPECT_FALSE(std::filesystem::exists(mHome.filePath("config/Typewarden/Settings").toStdString()));

	// Ctrl+Q quits, and the settings are written on the way out.
	Tool("xdotool", {"windowfocus", "--sync", windows[0]});
	Tool("xdotool", {"key", "--clearmodifiers", "ctrl+q"});
	ASSERT_TRUE(first.waitForFinished(20000)) << "Ctrl+Q did not end the program";
	EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(first.exitCode(), 0);

	BFile file(mHome.filePath("config/Typewarden/Settings").toLocal8Bit().constData(),
		B_READ_ONLY);
	BMessage stored;
	ASSERT_EQ(stored.Unflatten(&file), B_OK);
	EXPECT_TRUE(stored.HasRect("WIN:Main: Frame"));
	EXPECT_EQ(stored.GetInt32("WIN:Main: Selected Tab", -1), 0);
}
