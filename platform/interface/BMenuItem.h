#pragma once
// An entry of a menu: a label, a message for its target, a shortcut letter
// taken with the command key (Ctrl), optionally with B_SHIFT_KEY; or a
// submenu.
#include "platform/interface/BInvoker.h"
#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"

class BMenu;
class BMenuItemState;

class BMenuItem : public BInvoker {
public:
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	// The item takes the submenu over.
	explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
	~BMenuItem() override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return mLabel.String(); }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return mEnabled; }
	virtual void SetMarked(bool marked);
	bool IsMarked() const { return mMarked; }
	virtual void SetShortcut(char shortcut, uint32 modifiers);
	char Shortcut(uint32* modifiers = nullptr) const;
	BMenu* Submenu() const { return mSubmenu; }
	BMenu* Menu() const { return mMenu; }
	bool IsSeparator() const { return mSeparator; }

protected:
	// For BSeparatorItem.
	void MakeSeparator() { mSeparator = true; }

private:
	friend class BMenu;
	friend class BMenuItemState;
	BString mLabel;
	BMenu* mSubmenu = nullptr;
	BMenu* mMenu = nullptr;
	BMenuItemState* mState;
	char mShortcut;
	uint32 mModifiers;
	bool mEnabled = true;
	bool mMarked = false;
	bool mSeparator = false;
};
