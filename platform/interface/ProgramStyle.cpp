/*
 * Puts a wrapper around the application's style that delays reading the two tool bar extension
 * icons and lets check and radio marks grow with the font. Install replaces the current style by a
 * wrapper around a fresh instance of the same name; from then on Qt's requests for icons and sizes
 * come through here, and all but these cases get the base style's answer.
 */
#include "platform/interface/ProgramStyle.h"

#include <algorithm>

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

namespace {

// An icon of the style, asked of it when it is first drawn or measured.
class DeferredIcon : public QIconEngine {
public:
	DeferredIcon(QStyle* style, QStyle::StandardPixmap which) : mStyle(style), mWhich(which) {}

	void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
	{
		Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
	}

	QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
	{
		return Icon().pixmap(size, mode, state);
	}

	QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
		qreal scale) override
	{
		return Icon().pixmap(size, scale, mode, state);
	}

	QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
	{
		return Icon().actualSize(size, mode, state);
	}

	QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
	{
		return Icon().availableSizes(mode, state);
	}

	// Asking must not read it; a style without these arrows draws nothing
	// either way.
	bool isNull() override { return false; }

	QIconEngine* clone() const override { return new DeferredIcon(*this); }

private:
	// Reads the icon once, on the first call. The style is held weakly; if it is gone by then, the
	// icon stays empty for good, because mAsked is set either way.
	const QIcon& Icon()
	{
		if (!mAsked && mStyle != nullptr)
			mIcon = mStyle->standardIcon(mWhich);
		mAsked = true;
		return mIcon;
	}

	QPointer<QStyle> mStyle;
	QStyle::StandardPixmap mWhich;
	QIcon mIcon;
	bool mAsked = false;
};

}

ProgramStyle::ProgramStyle(const QString& key)
	: QProxyStyle(key)
{
}

QIcon ProgramStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
	const QWidget* widget) const
{
	// The icon asks the base style, since asking this one would only give another deferred icon,
	// without end.
	if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
		return QIcon(new DeferredIcon(baseStyle(), which));
	return QProxyStyle::standardIcon(which, option, widget);
}

int ProgramStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
	const QWidget* widget) const
{
	const int size = QProxyStyle::pixelMetric(metric, option, widget);
	switch (metric) {
		case PM_IndicatorWidth:
		case PM_IndicatorHeight:
		case PM_ExclusiveIndicatorWidth:
		case PM_ExclusiveIndicatorHeight:
			// An ascent of 18 raises a mark of 13 to 18; an ascent of 10 leaves it at 13.
			return option != nullptr ? std::max(size, option->fontMetrics.ascent()) : size;
		default:
			return size;
	}
}

void ProgramStyle::Install()
{
	const QString key = QApplication::style()->name();
	if (!key.isEmpty())
		QApplication::setStyle(new ProgramStyle(key));
}
