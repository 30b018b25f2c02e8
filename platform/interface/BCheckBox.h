#pragma once
// A check box with its label, painted in the desktop's style. Draw paints the
// box and the label, so a derived box can draw over it; a click or the space
// key toggles the value and invokes.
#include "platform/interface/BControl.h"

class BCheckBox : public BControl {
public:
	BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BCheckBox() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void GetPreferredSize(float* width, float* height) override;
	void SetValue(int32 value) override;
	void SetEnabled(bool enabled) override;
	void SetLabel(const char* label) override;

private:
	bool mPressed = false;
	bool mInside = false;
};
