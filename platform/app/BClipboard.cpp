/*
 * Carries typed data between a message and Qt's clipboard. Callers lock, fill or read the message
 * through Data, then Commit copies its fields out to the desktop, or Revert replaces them with
 * what the desktop offers. The lock is a plain counter that catches use without Lock; it keeps no
 * other thread out.
 */
#include "platform/app/BClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <QStringDecoder>
#include <cstring>

#include "platform/app/BMessage.h"
#include "platform/support/TypeConstants.h"

BClipboard* be_clipboard = nullptr;

static QClipboard* Desktop()
{
	// Without a QGuiApplication there is no desktop clipboard, so this gives null and Commit and
	// Revert answer B_ERROR.
	return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
		? QGuiApplication::clipboard() : nullptr;
}

BClipboard::BClipboard(const char* name, bool)
	: mName(name), mData(new BMessage)
{
}

BClipboard::~BClipboard()
{
	delete mData;
}

bool BClipboard::Lock()
{
	mLocks++;
	return true;
}

void BClipboard::Unlock()
{
	// A surplus Unlock is ignored, which keeps the count from going below zero.
	if (mLocks > 0)
		mLocks--;
}

status_t BClipboard::Clear()
{
	if (mLocks == 0)
		return B_NOT_ALLOWED;
	mData->MakeEmpty();
	return B_OK;
}

status_t BClipboard::Commit()
{
	if (mLocks == 0)
		return B_NOT_ALLOWED;
	QClipboard* desktop = Desktop();
	if (desktop == nullptr)
		return B_ERROR;
	// Every item goes as its bytes are: a path that is not UTF-8 stays the
	// path it is. Text that is UTF-8 is offered as text too, in every form
	// the desktop asks for.
	auto* data = new QMimeData;
	// Empty text goes in first, so a message without a text/plain field still replaces the
	// desktop's old text.
	data->setText(QString());
	const char* name = nullptr;
	type_code type;
	for (int32 i = 0; mData->GetInfo(B_MIME_TYPE, i, &name, &type) == B_OK; i++) {
		const void* bytes = nullptr;
		ssize_t length = 0;
		if (mData->FindData(name, B_MIME_TYPE, &bytes, &length) != B_OK)
			continue;
		const QByteArray content(static_cast<const char*>(bytes), length);
		QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
		const QString text = utf8.decode(content);
		if (strcmp(name, "text/plain") == 0 && !utf8.hasError())
			data->setText(text);
		else
			data->setData(QString::fromLatin1(name), content);
	}
	// Qt's clipboard owns the data object from here on.
	desktop->setMimeData(data);
	mCount++;
	return B_OK;
}

status_t BClipboard::Revert()
{
	if (mLocks == 0)
		return B_NOT_ALLOWED;
	QClipboard* desktop = Desktop();
	if (desktop == nullptr)
		return B_ERROR;
	mData->MakeEmpty();
	if (const QMimeData* data = desktop->mimeData()) {
		for (const QString& format : data->formats()) {
			const QByteArray name = format.toLatin1();
			const QByteArray content = data->data(format);
			mData->AddData(name.constData(), B_MIME_TYPE, content.constData(), content.size());
		}
	}
	return B_OK;
}

BMessage* BClipboard::Data() const
{
	return mLocks > 0 ? mData : nullptr;
}
