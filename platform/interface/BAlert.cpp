#include "platform/interface/BAlert.h"

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width width, alert_type type)
	: mTitle(title), mText(text), mButtonCount(0), mWidth(width), mType(type)
{
	for (const char* label : {button0, button1, button2})
		if (label != nullptr)
			mButtons[mButtonCount++].SetTo(label);
}
BAlert::~BAlert() {}
int32 BAlert::Go() { delete this; return -1; }
status_t BAlert::Go(BInvoker*) { delete this; return B_OK; }
void BAlert::SetShortcut(int32, char) {}
const char* BAlert::ButtonLabel(int32 index) const
{
	return index >= 0 && index < mButtonCount ? mButtons[index].String() : nullptr;
}
void BAlert::Build() {}
