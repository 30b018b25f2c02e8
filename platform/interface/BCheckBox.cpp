#include "platform/interface/BCheckBox.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/interface/FontPrivate.h"
#include "platform/interface/QtConvert.h"
#include "platform/interface/ViewAccessible.h"
#include "platform/interface/ViewState.h"
#include "platform/interface/ViewWidget.h"

// The style's picture of the box in its present state.
static QStyleOptionButton Option(const BCheckBox* box, QWidget* widget, bool pressed, bool inside)
{
	QStyleOptionButton option;
	if (widget != nullptr)
		option.initFrom(widget);
	option.rect = qt_convert::pixels(box->Bounds());
	option.text = qt_convert::text(box->Label());
	// The window's states stay: whether it is active, and whether the
	// keyboard moved the focus (styles mark only that focus).
	option.state &= QStyle::State_Active | QStyle::State_KeyboardFocusChange | QStyle::State_Window;
	if (box->IsEnabled())
		option.state |= QStyle::State_Enabled;
	option.state |= box->Value() == B_CONTROL_OFF ? QStyle::State_Off : QStyle::State_On;
	if (pressed && inside)
		option.state |= QStyle::State_Sunken;
	if (inside)
		option.state |= QStyle::State_MouseOver;
	if (box->IsFocus())
		option.state |= QStyle::State_HasFocus;
	// Our text colour for the live states only: a disabled box keeps the
	// style's faded text, as a disabled button does.
	QPalette palette = option.palette;
	palette.setColor(QPalette::Window, qt_convert::opaque(box->ViewColor()));
	const QColor text = qt_convert::opaque(ui_color(B_CONTROL_TEXT_COLOR));
	palette.setColor(QPalette::Active, QPalette::WindowText, text);
	palette.setColor(QPalette::Inactive, QPalette::WindowText, text);
	palette.setCurrentColorGroup(box->IsEnabled() ? QPalette::Active : QPalette::Disabled);
	option.palette = palette;
	BFont font;
	box->GetFont(&font);
	option.fontMetrics = QFontMetrics(font_private::to_qfont(font));
	return option;
}

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}

BCheckBox::~BCheckBox()
{
}

void BCheckBox::Draw(BRect)
{
	bool intoBitmap;
	QPainter* painter = BViewState::Of(this)->ActivePainter(&intoBitmap);
	if (painter == nullptr) {
		// Nothing can be painted without an active painter, so another draw is requested instead.
		Invalidate();
		return;
	}
	QWidget* widget = NativeWidget();
	QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
	QStyleOptionButton option = Option(this, widget, mPressed, mInside);
	BFont font;
	GetFont(&font);
	// The font set here and whatever the style changes must not leak into later drawing with the
	// same painter.
	painter->save();
	painter->setFont(font_private::to_qfont(font));
	style->drawControl(QStyle::CE_CheckBox, &option, painter, widget);
	painter->restore();
}

void BCheckBox::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	mPressed = true;
	mInside = Bounds().Contains(where);
	// Asks for pointer events beyond the view's edge, so that a release outside can still reach
	// MouseUp and end the press.
	SetMouseEventMask(B_POINTER_EVENTS);
	Invalidate();
}

void BCheckBox::MouseMoved(BPoint where, uint32 transit, const BMessage*)
{
	const bool inside = transit != B_EXITED_VIEW && transit != B_OUTSIDE_VIEW && Bounds().Contains(where);
	// Redraws only when the pointer crosses the edge, not on every move. This runs without a press
	// too, for the hover look.
	if (inside != mInside) {
		mInside = inside;
		Invalidate();
	}
}

void BCheckBox::MouseUp(BPoint where)
{
	if (!mPressed)
		return;
	// Cleared before the checks, so a release outside, or on a box disabled meanwhile, ends the
	// press without toggling.
	mPressed = false;
	if (IsEnabled() && Bounds().Contains(where)) {
		// The value changes before the message goes out, so a receiver that asks for Value() finds
		// the new state.
		SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
	}
	Invalidate();
}

void BCheckBox::KeyDown(const char* bytes, int32 numBytes)
{
	// Enter toggles as Space does. Other keys, and these two on a disabled box, go on to the base
	// class.
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && IsEnabled()) {
		SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
	QStyle* style = QApplication::style();
	QStyleOptionButton option = Option(this, nullptr, false, false);
	const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth, &option);
	const int indicatorHeight = style->pixelMetric(QStyle::PM_IndicatorHeight, &option);
	const int spacing = style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option);
	font_height metrics;
	GetFontHeight(&metrics);
	// An empty label takes no gap either. With an indicator of 16, spacing 4 and text 40 wide, the
	// width is 16 + 46 + 1 = 63; without a label it is 17.
	const float textWidth = *Label() != '\0' ? StringWidth(Label()) + spacing + 2 : 0;
	const float textHeight = metrics.ascent + metrics.descent + metrics.leading;
	if (width != nullptr)
		*width = indicator + textWidth + 1;
	if (height != nullptr)
		*height = std::max<float>(indicatorHeight, textHeight) + 1;
}

void BCheckBox::SetValue(int32 value)
{
	const int32 old = Value();
	BControl::SetValue(value != B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
	if (Value() != old)
		view_accessible::notify(this, QAccessible::StateChanged);
}

void BCheckBox::SetEnabled(bool enabled)
{
	const bool old = IsEnabled();
	BControl::SetEnabled(enabled);
	if (enabled != old)
		view_accessible::notify(this, QAccessible::StateChanged);
}

void BCheckBox::SetLabel(const char* label)
{
	BControl::SetLabel(label);
}
