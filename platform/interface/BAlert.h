#pragma once
// A small message window with up to three buttons.
#include "platform/interface/InterfaceDefs.h"
#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"

class BInvoker;
class BTextView;
class QMessageBox;

class BAlert {
public:
	BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
		const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
		alert_type type = B_INFO_ALERT);
	virtual ~BAlert();

	// Shows the alert, waits until a button is pressed, gives its index
	// (-1 when closed otherwise) and deletes the alert.
	int32 Go();
	// Shows the alert and returns at once; the alert deletes itself when it
	// closes and invokes the invoker (when not null) with the "which" field
	// set to the button's index.
	status_t Go(BInvoker* invoker);
	void SetShortcut(int32 index, char key);
	const char* Text() const { return mText.String(); }
	int32 CountButtons() const { return mButtonCount; }
	const char* ButtonLabel(int32 index) const;
	alert_type Type() const { return mType; }

	// For the platform and for tests: the dialog while it is shown.
	QMessageBox* NativeWidget() const { return mBox; }

private:
	void Build();

	BString mTitle;
	BString mText;
	BString mButtons[3];
	int32 mButtonCount;
	button_width mWidth;
	alert_type mType;
	QMessageBox* mBox = nullptr;
};
