#include "platform/interface/BCheckBox.h"

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}
BCheckBox::~BCheckBox() {}
void BCheckBox::Draw(BRect) {}
void BCheckBox::MouseDown(BPoint) {}
void BCheckBox::MouseUp(BPoint) {}
void BCheckBox::MouseMoved(BPoint, uint32, const BMessage*) {}
void BCheckBox::KeyDown(const char* bytes, int32 numBytes) { BControl::KeyDown(bytes, numBytes); }
void BCheckBox::GetPreferredSize(float* width, float* height)
{
	*width = StringWidth(Label()) + 22;
	*height = 18;
}
void BCheckBox::SetValue(int32 value) { BControl::SetValue(value); }
void BCheckBox::SetEnabled(bool enabled) { BControl::SetEnabled(enabled); }
void BCheckBox::SetLabel(const char* label) { BControl::SetLabel(label); }
