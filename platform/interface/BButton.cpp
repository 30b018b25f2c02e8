#include "platform/interface/BButton.h"

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}
BButton::~BButton() {}
void BButton::SetLabel(const char* label) { BControl::SetLabel(label); }
void BButton::SetEnabled(bool enabled) { BControl::SetEnabled(enabled); }
void BButton::GetPreferredSize(float* width, float* height)
{
	*width = StringWidth(Label()) + 20;
	*height = 24;
}
void BButton::MakeDefault(bool isDefault) { mDefault = isDefault; }
QWidget* BButton::CreateNativeWidget(QWidget*) { return nullptr; }
