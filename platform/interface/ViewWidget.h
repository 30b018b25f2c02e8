#pragma once
// The widget that shows a view: its paint event calls Draw, its input
// events the view's hooks, each with the window's lock held.
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "platform/support/SupportDefs.h"

class BView;
class BWindow;
class QMouseEvent;

class ViewWidget : public QWidget {
public:
	ViewWidget(BView* view, QWidget* parent);

	BView* View() const { return mView; }
	// The view leaves: events that are still on their way do nothing.
	void Forget() { mView = nullptr; }

	// The view of a widget (or of the nearest ViewWidget above it), or null.
	static BView* ViewOf(QWidget* widget);

	// A repaint at most every interval (milliseconds) after the last paint,
	// however often it is asked for; one asked for always comes.
	void UpdateAtMostEvery(int interval);

protected:
	void paintEvent(QPaintEvent* event) override;
	void mousePressEvent(QMouseEvent* event) override;
	void mouseDoubleClickEvent(QMouseEvent* event) override;
	void mouseReleaseEvent(QMouseEvent* event) override;
	void mouseMoveEvent(QMouseEvent* event) override;
	void enterEvent(QEnterEvent* event) override;
	void leaveEvent(QEvent* event) override;
	void wheelEvent(QWheelEvent* event) override;
	void keyPressEvent(QKeyEvent* event) override;
	void keyReleaseEvent(QKeyEvent* event) override;
	// The frame around the view shows whether it has the keyboard.
	void focusInEvent(QFocusEvent* event) override;
	void focusOutEvent(QFocusEvent* event) override;

private:
	void Mouse(uint32 what, QMouseEvent* event, int32 clicks);
	void Key(uint32 what, QKeyEvent* event);
	void Moved(QPointF where, uint32 transit, Qt::MouseButtons held);
	void ShowFocusMark();

	BView* mView;
	bool mInside = false;
	QElapsedTimer mSincePaint;
	QTimer mUpdateLater;
};
