#pragma once
// The platform's small file-type window, reached as the application
// "application/x-vnd.Be-MIMA". With a file ("refs" of a B_REFS_RECEIVED
// message) it shows the path and the file's type and lets the user change
// the type, checked with the type syntax test before it is written. Without a
// file it looks a type up in the desktop's type database.
#include "platform/interface/BWindow.h"

class BButton;
class BMessage;
class BTextControl;
class BTextView;

class TypeEditorWindow : public BWindow {
public:
	// Shows the one window (making it when needed) with the message's file,
	// or for a look-up when there is none.
	static void Open(const BMessage* message);
	// The open window, or null.
	static TypeEditorWindow* Current();

	TypeEditorWindow();
	~TypeEditorWindow() override;

	void MessageReceived(BMessage* message) override;

	// The file shown ("" for a look-up).
	const char* Path() const;
	// What the window says at present (result of the last save or look-up).
	const char* Info() const;
	BTextControl* TypeField() const { return mType; }
	// What the button does: write the type (with a file) or look it up.
	void Apply();

private:
	void ShowFile(const char* path);
	void Save();
	void LookUp();
	void SetInfo(const char* text);

	BTextView* mPath;
	BTextControl* mType;
	BButton* mButton;
	BTextView* mInfo;
};
