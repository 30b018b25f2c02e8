/*
 * Keeps each menu item's own fields and the QAction that shows it in step. BMenuItemState holds
 * that action, which is created on the first request for it; from then on the setters store their
 * value and call Sync to copy the item's state onto the action. Until an action exists, Sync does
 * nothing, so items can be built and changed before a menu is shown.
 */
#include "platform/interface/BMenuItem.h"

#include <cctype>

#include "platform/interface/BMenu.h"
#include "platform/interface/MenuPrivate.h"
#include "platform/interface/QtConvert.h"

// Reuses the action the item already has, in which case the owner argument is not used. Either way
// the action is synced before it is returned.
QAction* BMenuItemState::Action(BMenuItem* item, QObject* owner)
{
	QAction* action = item->mState->action;
	if (action == nullptr) {
		action = new QAction(owner);
		item->mState->action = action;
	}
	Sync(item);
	return action;
}

void BMenuItemState::Sync(BMenuItem* item)
{
	QAction* action = item->mState->action;
	if (action == nullptr)
		return;
	// A separator needs no text, mark or shortcut, so the rest is skipped.
	if (item->IsSeparator()) {
		action->setSeparator(true);
		return;
	}
	action->setText(qt_convert::text(item->Label()));
	action->setEnabled(item->IsEnabled());
	BMenu* menu = item->Menu();
	// In radio mode unmarked items are checkable too, so that every choice shows as one.
	const bool checkable = item->IsMarked() || (menu != nullptr && menu->IsRadioMode());
	action->setCheckable(checkable);
	action->setChecked(item->IsMarked());
	// Qt's letter keys have the codes of the capitals, so 's' becomes 'S', giving Ctrl+S. The cast
	// to unsigned char is needed because toupper is undefined for negative values.
	if (item->mShortcut != 0) {
		// The command key is Ctrl here.
		QKeyCombination key(Qt::ControlModifier,
			static_cast<Qt::Key>(toupper(static_cast<unsigned char>(item->mShortcut))));
		if ((item->mModifiers & B_SHIFT_KEY) != 0)
			key = QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, key.key());
		action->setShortcut(QKeySequence(key));
		action->setShortcutContext(Qt::WindowShortcut);
	} else
		action->setShortcut(QKeySequence());
}

QAction* BMenuItemState::Existing(const BMenuItem* item)
{
	return item->mState->action;
}

void BMenuItemState::Forget(BMenuItem* item)
{
	delete item->mState->action.data();
	item->mState->action = nullptr;
}

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	: BInvoker(message, nullptr), mLabel(label), mState(new BMenuItemState), mShortcut(shortcut),
	mModifiers(modifiers)
{
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
	: BInvoker(message, nullptr), mLabel(submenu != nullptr ? submenu->Name() : ""),
	mSubmenu(submenu), mState(new BMenuItemState), mShortcut(0), mModifiers(0)
{
	if (submenu != nullptr)
		submenu->mSuperitem = this;
}

BMenuItem::~BMenuItem()
{
	// The order matters: the menu lets go of the item while it is still whole, and Forget reads
	// mState, so mState is deleted last.
	if (mMenu != nullptr)
		mMenu->RemoveItem(this);
	BMenuItemState::Forget(this);
	delete mSubmenu;
	delete mState;
}

void BMenuItem::SetLabel(const char* label)
{
	mLabel.SetTo(label);
	BMenuItemState::Sync(this);
}

void BMenuItem::SetEnabled(bool enabled)
{
	mEnabled = enabled;
	BMenuItemState::Sync(this);
}

void BMenuItem::SetMarked(bool marked)
{
	// Marking one item of a radio menu unmarks the others. Unmarking skips this loop, so a radio
	// menu can end up with no marked item.
	if (marked && mMenu != nullptr && mMenu->IsRadioMode())
		for (int32 i = 0; i < mMenu->CountItems(); i++)
			if (BMenuItem* other = mMenu->ItemAt(i); other != this && other->IsMarked()) {
				other->mMarked = false;
				BMenuItemState::Sync(other);
			}
	mMarked = marked;
	BMenuItemState::Sync(this);
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	mShortcut = shortcut;
	mModifiers = modifiers;
	BMenuItemState::Sync(this);
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != nullptr)
		*modifiers = mModifiers;
	return mShortcut;
}
