#pragma once
// A label and a one-line text field, the desktop's own; the label takes the
// width up to the divider. Enter (and leaving a changed field) invokes.
#include "platform/interface/BControl.h"
#include "platform/support/BString.h"

class BTextControl : public BControl {
public:
	BTextControl(BRect frame, const char* name, const char* label, const char* initialText,
		BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BTextControl() override;

	virtual void SetText(const char* text);
	const char* Text() const;
	void SetDivider(float xCoordinate);
	float Divider() const { return mDivider; }
	void SetAlignment(alignment forLabel, alignment forText);
	// Sent on every change of the text; taken over.
	void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const { return mModification; }
	void SetLabel(const char* label) override;
	void SetEnabled(bool enabled) override;
	void MakeFocus(bool focus = true) override;
	void GetPreferredSize(float* width, float* height) override;
	void FrameResized(float newWidth, float newHeight) override;
	void Draw(BRect updateRect) override;

protected:
	QWidget* CreateNativeWidget(QWidget* parent) override;
	BRect NativeChildFrame() const override;

private:
	void PlaceField();

	BString mText;
	float mDivider;
	alignment mTextAlignment = B_ALIGN_LEFT;
	BMessage* mModification = nullptr;
	bool mEdited = false;
};
