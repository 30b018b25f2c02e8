#include "platform/app/BClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "platform/app/BMessage.h"
#include "platform/support/TypeConstants.h"

BClipboard* be_clipboard = nullptr;

static QClipboard* Desktop()
{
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
	const void* text = nullptr;
	ssize_t length = 0;
	if (mData->FindData("text/plain", B_MIME_TYPE, &text, &length) != B_OK) {
		text = "";
		length = 0;
	}
	desktop->setText(QString::fromUtf8(static_cast<const char*>(text), length));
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
	QByteArray text = desktop->text().toUtf8();
	mData->MakeEmpty();
	mData->AddData("text/plain", B_MIME_TYPE, text.constData(), text.size());
	return B_OK;
}

BMessage* BClipboard::Data() const
{
	return mLocks > 0 ? mData : nullptr;
}
