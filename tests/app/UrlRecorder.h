#pragma once
// Stands in for the desktop's browser and mail program: records the URLs the
// program asks the desktop to open.
#include <QObject>
#include <QStringList>
#include <QUrl>

class UrlRecorder : public QObject {
	Q_OBJECT

public:
	QStringList mOpened;

public slots:
	void Open(const QUrl& url) { mOpened.append(url.toString(QUrl::FullyEncoded)); }
};
