#include "platform/interface/BTextControl.h"

#include "platform/app/BMessage.h"

BTextControl::BTextControl(BRect frame, const char* name, const char* label,
	const char* initialText, BMessage* message, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags), mText(initialText),
	mDivider(frame.Width() / 2)
{
}
BTextControl::~BTextControl() { delete mModification; }
void BTextControl::SetText(const char* text) { mText.SetTo(text); }
const char* BTextControl::Text() const { return mText.String(); }
void BTextControl::SetDivider(float x) { mDivider = x; }
void BTextControl::SetAlignment(alignment, alignment forText) { mTextAlignment = forText; }
void BTextControl::SetModificationMessage(BMessage* message)
{
	delete mModification;
	mModification = message;
}
void BTextControl::SetLabel(const char* label) { BControl::SetLabel(label); }
void BTextControl::SetEnabled(bool enabled) { BControl::SetEnabled(enabled); }
void BTextControl::MakeFocus(bool focus) { BControl::MakeFocus(focus); }
void BTextControl::GetPreferredSize(float* width, float* height)
{
	*width = Bounds().Width();
	*height = 24;
}
void BTextControl::FrameResized(float, float) {}
void BTextControl::Draw(BRect) {}
QWidget* BTextControl::CreateNativeWidget(QWidget*) { return nullptr; }
void BTextControl::PlaceField() {}
