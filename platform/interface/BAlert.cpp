#include "platform/interface/BAlert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include "platform/app/BMessage.h"
#include "platform/interface/BInvoker.h"
#include "platform/interface/QtConvert.h"

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width width, alert_type type)
	: mTitle(title), mText(text), mButtonCount(0), mWidth(width), mType(type)
{
	// Null labels are skipped and the rest move up: with button0 null and button1 "OK", "OK" has
	// index 0.
	for (const char* label : {button0, button1, button2})
		if (label != nullptr)
			mButtons[mButtonCount++].SetTo(label);
}

BAlert::~BAlert()
{
	if (mBox != nullptr) {
		mBox->blockSignals(true); // not disconnect(): see BViewState::DestroyWidget
		mBox->deleteLater();
	}
}

void BAlert::Build()
{
	mBox = new QMessageBox;
	// A dialog of the active window, with a title and a close button but no
	// minimise or maximise; its text (a path, say) can be selected and copied.
	mBox->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
		| Qt::WindowCloseButtonHint);
	mBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
	QString title = qt_convert::text(mTitle.String());
	if (QWidget* active = QApplication::activeWindow()) {
		mBox->winId();
		mBox->windowHandle()->setTransientParent(active->windowHandle());
		// Given none, the alert takes the title of the window it is for, so
		// that the desktop and screen readers name it.
		if (title.isEmpty())
			title = active->windowTitle();
	}
	// Left empty, Qt would show the executable's name: a blank stays blank.
	mBox->setWindowTitle(title.isEmpty() ? QStringLiteral(" ") : title);
	mBox->setText(qt_convert::text(mText.String()));
	switch (mType) {
		case B_INFO_ALERT:
			mBox->setIcon(QMessageBox::Information);
			break;
		case B_IDEA_ALERT:
			mBox->setIcon(QMessageBox::Question);
			break;
		case B_WARNING_ALERT:
			mBox->setIcon(QMessageBox::Warning);
			break;
		case B_STOP_ALERT:
			mBox->setIcon(QMessageBox::Critical);
			break;
		default:
			mBox->setIcon(QMessageBox::NoIcon);
	}
	// The last button is the default one, as the platform places it.
	for (int32 i = 0; i < mButtonCount; i++) {
		QPushButton* button = mBox->addButton(qt_convert::text(mButtons[i].String()),
			QMessageBox::AcceptRole);
		button->setProperty("tw:index", i);
		if (i == mButtonCount - 1)
			mBox->setDefaultButton(button);
	}
}

// The index of the button that closed the box, -1 for none.
static int32 Pressed(QMessageBox* box)
{
	QAbstractButton* button = box->clickedButton();
	return button != nullptr ? button->property("tw:index").toInt() : -1;
}

int32 BAlert::Go()
{
	Build();
	mBox->exec();
	// Must be read before the alert is deleted, because the destructor gives up the box.
	const int32 index = Pressed(mBox);
	delete this;
	return index;
}

status_t BAlert::Go(BInvoker* invoker)
{
	Build();
	mBox->setModal(false);
	QObject::connect(mBox, &QMessageBox::finished, [this, invoker] {
		if (invoker != nullptr) {
			// Works on a copy, so the invoker's own message gains no "which" field. Without a
			// message an empty one is sent. For the second button "which" is 1.
			BMessage message(invoker->Message() != nullptr ? *invoker->Message() : BMessage());
			message.AddInt32("which", Pressed(mBox));
			invoker->Invoke(&message);
			// The alert owns the invoker from the call on and deletes it after its one use.
			delete invoker;
		}
		delete this;
	});
	mBox->show();
	return B_OK;
}

void BAlert::SetShortcut(int32, char)
{
}

const char* BAlert::ButtonLabel(int32 index) const
{
	return index >= 0 && index < mButtonCount ? mButtons[index].String() : nullptr;
}
