/*
 * Puts a native QPushButton behind a control. The setters store the state in the view first and
 * then pass it to the widget if there is one; CreateNativeWidget reads the stored state, so
 * changes made before the widget exists are not lost. Clicks come back through the connected
 * lambda.
 */
#include "platform/interface/BButton.h"

#include <QPushButton>

#include "platform/interface/BWindow.h"
#include "platform/interface/FontPrivate.h"
#include "platform/interface/QtConvert.h"
#include "platform/interface/ViewState.h"

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}

BButton::~BButton()
{
}

// Native work goes to the GUI thread; the button may be set from a worker.
static void WithButton(BButton* view, std::function<void(QPushButton*)> work)
{
	BViewState::Of(view)->RunForView([work](BViewState* state) {
		if (auto* button = static_cast<QPushButton*>(state->native))
			work(button);
	});
}

QWidget* BButton::CreateNativeWidget(QWidget* parent)
{
	auto* button = new QPushButton(qt_convert::text(Label()), parent);
	BFont font;
	GetFont(&font);
	button->setFont(font_private::to_qfont(font));
	button->setEnabled(IsEnabled());
	button->setDefault(mDefault);
	button->setFocusPolicy((Flags() & B_NAVIGABLE) != 0 ? Qt::StrongFocus : Qt::NoFocus);
	// The lambda keeps this, so the view must outlive the widget's clicks. A click without a
	// window is dropped; otherwise the window is locked while the message is sent.
	QObject::connect(button, &QPushButton::clicked, [this] {
		BWindow* window = Window();
		if (window == nullptr)
			return;
		window->Lock();
		Invoke();
		window->Unlock();
	});
	return button;
}

void BButton::SetLabel(const char* label)
{
	BControl::SetLabel(label);
	const QString text = qt_convert::text(Label());
	WithButton(this, [text](QPushButton* button) { button->setText(text); });
}

void BButton::SetEnabled(bool enabled)
{
	BControl::SetEnabled(enabled);
	WithButton(this, [enabled](QPushButton* button) { button->setEnabled(enabled); });
}

void BButton::GetPreferredSize(float* width, float* height)
{
	// A throwaway widget gives the style's size; Qt allows widgets only on the GUI thread. The
	// results are one less than the pixel counts: a hint of 60 by 25 gives 74 by 24, as 75 is the
	// least width.
	QPushButton probe(qt_convert::text(Label()));
	BFont font;
	GetFont(&font);
	probe.setFont(font_private::to_qfont(font));
	QSize size = probe.sizeHint();
	if (width != nullptr)
		*width = std::max(75, size.width()) - 1;
	if (height != nullptr)
		*height = size.height() - 1;
}

void BButton::MakeDefault(bool isDefault)
{
	mDefault = isDefault;
	WithButton(this, [isDefault](QPushButton* button) { button->setDefault(isDefault); });
}
