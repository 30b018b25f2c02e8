#pragma once
// Stands in for the desktop's handlers of file: and mailto: addresses, so
// the tests see what would be opened without opening anything.
#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <vector>

class UrlCatcher : public QObject {
	Q_OBJECT
public:
	UrlCatcher()
	{
		QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open");
		QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "Open");
	}
	~UrlCatcher() override
	{
		QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
		QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
	}

	std::vector<QUrl> opened;

public slots:
	void Open(const QUrl& url) { opened.push_back(url); }
};
