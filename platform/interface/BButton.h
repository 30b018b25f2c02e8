/*
 * Declares a control whose label, enabled state and default mark live in the view and are mirrored
 * to a native widget.
 */
#pragma once
// A push button, the desktop's own.
#include "platform/interface/BControl.h"

class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BButton() override;

	void SetLabel(const char* label) override;
	void SetEnabled(bool enabled) override;
	void GetPreferredSize(float* width, float* height) override;
	// The button that Enter presses.
	virtual void MakeDefault(bool isDefault);
	bool IsDefault() const { return mDefault; }

protected:
	QWidget* CreateNativeWidget(QWidget* parent) override;

private:
	// Kept here because MakeDefault may run before the native widget exists; CreateNativeWidget
	// applies it then.
	bool mDefault = false;
};
