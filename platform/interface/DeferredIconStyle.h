#pragma once
// The application's style, with the arrows of a menu or tool bar too narrow
// for its items read only when first drawn. Every menu bar asks for them as it
// is made, and reading them then loads every image format plugin of the
// machine, which the program's own pictures do not need.
#include <QProxyStyle>

class DeferredIconStyle : public QProxyStyle {
public:
	// Wraps a new instance of the style of that name.
	explicit DeferredIconStyle(const QString& key);

	QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
		const QWidget* widget = nullptr) const override;

	// Puts the application's style, as Qt chose it (its -style option and
	// QT_STYLE_OVERRIDE included), into one of these; a style without a name
	// is left alone.
	static void Install();
};
