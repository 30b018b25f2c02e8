#include "platform/interface/BMenuItem.h"

#include "platform/interface/BMenu.h"

class BMenuItemState {
};

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	: BInvoker(message, nullptr), mLabel(label), mState(nullptr), mShortcut(shortcut),
	mModifiers(modifiers)
{
}
BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
	: BInvoker(message, nullptr), mLabel(submenu != nullptr ? submenu->Name() : ""),
	mSubmenu(submenu), mState(nullptr), mShortcut(0), mModifiers(0)
{
}
BMenuItem::~BMenuItem() { delete mSubmenu; }
void BMenuItem::SetLabel(const char* label) { mLabel.SetTo(label); }
void BMenuItem::SetEnabled(bool enabled) { mEnabled = enabled; }
void BMenuItem::SetMarked(bool marked) { mMarked = marked; }
void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	mShortcut = shortcut;
	mModifiers = modifiers;
}
char BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != nullptr)
		*modifiers = mModifiers;
	return mShortcut;
}
