#pragma once
// Answers a pop-up menu the test is about to open. The menu runs an event
// loop of its own until it closes, so the answer is queued before the call
// that shows it.
#include <QApplication>
#include <QMenu>
#include <QString>
#include <QTest>
#include <QTimer>

// 50 ms on, in the pop-up menu shown then, makes the entry labelled label the
// active one and presses Return, as a user does with the keyboard.
inline void ChooseInTheNextPopUp(const QString& label)
{
	QTimer::singleShot(50, [label] {
		auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
		if (shown == nullptr)
			return;
		for (QAction* action : shown->actions())
			if (action->text() == label)
				shown->setActiveAction(action);
		QTest::keyClick(shown, Qt::Key_Return);
	});
}
