/*
 * Pairs a label drawn by the view with a QLineEdit placed to the right of the divider. The members
 * hold the control's state and the field mirrors it: setters store first and then update the field
 * if there is one, and CreateNativeWidget builds a new field from what is stored. Typing comes
 * back through the field's signals, which update mText under the window's lock and invoke the
 * messages.
 */
#include "platform/interface/BTextControl.h"

#include <QLineEdit>
#include <cmath>

#include "platform/app/BMessage.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/FontPrivate.h"
#include "platform/interface/QtConvert.h"
#include "platform/interface/ViewState.h"

namespace {

// Does nothing while the view has no field; the change is not lost, since CreateNativeWidget reads
// the stored members. The cast relies on the native widget being the QLineEdit made there. The
// work is captured by value, so it does not depend on the caller's locals.
void WithField(BTextControl* view, std::function<void(QLineEdit*)> work)
{
	BViewState::Of(view)->RunForView([work](BViewState* state) {
		if (auto* field = static_cast<QLineEdit*>(state->native))
			work(field);
	});
}

Qt::Alignment QtAlignment(alignment value)
{
	switch (value) {
		case B_ALIGN_RIGHT:
			return Qt::AlignRight | Qt::AlignVCenter;
		case B_ALIGN_CENTER:
			return Qt::AlignHCenter | Qt::AlignVCenter;
		default:
			return Qt::AlignLeft | Qt::AlignVCenter;
	}
}

}

// The divider leaves 8 after the label: a label 42 wide puts it at 50. With a null or empty label
// it is 0 and the field takes the whole width.
BTextControl::BTextControl(BRect frame, const char* name, const char* label,
	const char* initialText, BMessage* message, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags), mText(initialText),
	mDivider(label != nullptr && *label != '\0' ? StringWidth(label) + 8 : 0)
{
}

BTextControl::~BTextControl()
{
	delete mModification;
}

QWidget* BTextControl::CreateNativeWidget(QWidget* parent)
{
	auto* field = new QLineEdit(qt_convert::text(mText.String()), parent);
	BFont font;
	GetFont(&font);
	field->setFont(font_private::to_qfont(font));
	field->setEnabled(IsEnabled());
	field->setAlignment(QtAlignment(mTextAlignment));
	field->setFocusPolicy((Flags() & B_NAVIGABLE) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
	// The label is drawn beside the field: a screen reader hears it as the
	// field's name.
	field->setAccessibleName(qt_convert::text(Label()));
	// Typed, or set by a screen reader: our own SetText has stored the text
	// before it reaches the field.
	QObject::connect(field, &QLineEdit::textChanged, [this](const QString& text) {
		BWindow* window = Window();
		if (window == nullptr || text == qt_convert::text(mText.String()))
			return;
		window->Lock();
		mText.SetTo(text.toUtf8().constData());
		mEdited = true;
		if (mModification != nullptr)
			Invoke(mModification);
		window->Unlock();
	});
	// Qt emits this signal both for Enter, when the field still has the focus, and when the focus
	// leaves.
	QObject::connect(field, &QLineEdit::editingFinished, [this, field] {
		BWindow* window = Window();
		if (window == nullptr)
			return;
		// Enter always sends the message; leaving the field only after a change.
		const bool entered = field->hasFocus();
		window->Lock();
		if (entered || mEdited) {
			// Cleared before Invoke, so one edit is not reported twice: after typing and Enter,
			// moving on with Tab finds no pending change and sends nothing.
			mEdited = false;
			Invoke();
		}
		window->Unlock();
	});
	return field;
}

BRect BTextControl::NativeChildFrame() const
{
	BRect bounds = Bounds();
	bounds.left += mDivider;
	return bounds;
}

void BTextControl::SetText(const char* text)
{
	mText.SetTo(text);
	// Text set by the program is no user edit, so leaving the field afterwards does not invoke.
	mEdited = false;
	const QString value = qt_convert::text(text);
	WithField(this, [value](QLineEdit* field) {
		// Setting equal text again would needlessly move the user's cursor to the end.
		if (field->text() != value)
			field->setText(value);
	});
}

const char* BTextControl::Text() const
{
	return mText.String();
}

void BTextControl::SetDivider(float x)
{
	// Stored before the sync because NativeChildFrame takes the field's left edge from it; a
	// negative position becomes 0.
	mDivider = std::max(0.0f, x);
	BViewState::Of(this)->SyncWidget();
	Invalidate();
}

void BTextControl::SetAlignment(alignment, alignment forText)
{
	mTextAlignment = forText;
	WithField(this, [forText](QLineEdit* field) { field->setAlignment(QtAlignment(forText)); });
}

void BTextControl::SetModificationMessage(BMessage* message)
{
	delete mModification;
	// With null, changes to the text send no message, while Enter and leaving the field still
	// invoke.
	mModification = message;
}

void BTextControl::SetLabel(const char* label)
{
	BControl::SetLabel(label);
	const QString name = qt_convert::text(Label());
	WithField(this, [name](QLineEdit* field) { field->setAccessibleName(name); });
}

void BTextControl::SetEnabled(bool enabled)
{
	BControl::SetEnabled(enabled);
	WithField(this, [enabled](QLineEdit* field) { field->setEnabled(enabled); });
}

void BTextControl::MakeFocus(bool focus)
{
	BControl::MakeFocus(focus);
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
	// A temporary field supplies the size hint, so this also works before the control has its own.
	// One is taken off because a view's width and height are one less than its pixels: a hint of
	// 24 pixels gives a height of 23. The width is never less than the present one.
	QLineEdit probe;
	BFont font;
	GetFont(&font);
	probe.setFont(font_private::to_qfont(font));
	if (width != nullptr)
		*width = std::max(Bounds().Width(), mDivider + probe.sizeHint().width() - 1);
	if (height != nullptr)
		*height = probe.sizeHint().height() - 1;
}

void BTextControl::FrameResized(float newWidth, float newHeight)
{
	BControl::FrameResized(newWidth, newHeight);
}

void BTextControl::Draw(BRect)
{
	if (*Label() == '\0' || mDivider <= 0)
		return;
	font_height height;
	GetFontHeight(&height);
	const BRect bounds = Bounds();
	// Centres ascent plus descent: height 23, ascent 12 and descent 3 give floor(16.5) = 16, so
	// the text fills 4 to 19.
	const float base = bounds.top + std::floor((bounds.Height() + 1 + height.ascent - height.descent) / 2);
	SetHighColor(IsEnabled() ? ui_color(B_PANEL_TEXT_COLOR)
		: tint_color(ui_color(B_PANEL_TEXT_COLOR), B_LIGHTEN_2_TINT));
	SetLowColor(ViewColor());
	DrawString(Label(), BPoint(bounds.left, base));
}

void BTextControl::PlaceField()
{
	BViewState::Of(this)->SyncWidget();
}
