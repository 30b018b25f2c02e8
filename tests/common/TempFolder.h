#pragma once
// A temporary folder for one test, with HOME and XDG_CONFIG_HOME pointing into
// it so that nothing touches the real settings. By default it lies on the
// build's file system (which keeps user extended attributes where /tmp may
// not); a test that drops its privileges takes one under $TMPDIR or /tmp, which
// every user can reach, where the build may lie in a folder others cannot enter.
#include <sys/xattr.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

class TempFolder {
public:
	enum Place { IN_BUILD, IN_SYSTEM_TEMP };

	explicit TempFolder(Place place = IN_BUILD)
		: mDir(place == IN_BUILD ? QStringLiteral(TW_BINARY_DIR "/test-XXXXXX")
			: QDir::tempPath() + QStringLiteral("/typewarden-test-XXXXXX"))
	{
		mPath = mDir.path().toStdString();
		QDir().mkpath(QString::fromStdString(Home()));
		setenv("HOME", Home().c_str(), 1);
		setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
	}

	const std::string& Path() const { return mPath; }
	std::string Home() const { return mPath + "/home"; }
	std::string Config() const { return mPath + "/config"; }
	std::string operator/(const std::string& leaf) const { return mPath + "/" + leaf; }

	// Writes a file with the given bytes and gives its path.
	std::string Write(const std::string& leaf, const std::string& bytes) const
	{
		std::string path = *this / leaf;
		QFile file(QString::fromStdString(path));
		file.open(QIODevice::WriteOnly | QIODevice::Truncate);
		file.write(bytes.data(), static_cast<qint64>(bytes.size()));
		return path;
	}

	std::string Read(const std::string& path) const
	{
		QFile file(QString::fromStdString(path));
		file.open(QIODevice::ReadOnly);
		return file.readAll().toStdString();
	}

	// Whether files here can carry user attributes at all.
	bool KeepsAttributes() const
	{
		std::string probe = Write(".probe", "");
		return setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
	}

private:
	QTemporaryDir mDir;
	std::string mPath;
};
