#pragma once
// The application's style, with two changes:
// - The arrows of a menu or tool bar too narrow for its items are read only
//   when first drawn. Every menu bar asks for them as it is made, and reading
//   them then loads every image format plugin of the machine, which the
//   program's own pictures do not need.
// - A check box's (or radio button's) mark is never shorter than its label's
//   letters (the font's ascent), so it grows with a larger font as the text
//   does; at the usual sizes the style's own size is the larger.
#include <QProxyStyle>

class ProgramStyle : public QProxyStyle {
public:
	// Wraps a new instance of the style of that name.
	explicit ProgramStyle(const QString& key);

	QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
		const QWidget* widget = nullptr) const override;
	int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
		const QWidget* widget = nullptr) const override;

	// Puts the application's style, as Qt chose it (its -style option and
	// QT_STYLE_OVERRIDE included), into one of these; a style without a name
	// is left alone.
	static void Install();
};
