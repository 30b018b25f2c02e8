#pragma once
// One tab of a tab view: its label and the view it shows when selected.
#include "platform/interface/InterfaceDefs.h"
#include "platform/support/BRect.h"
#include "platform/support/BString.h"

class BTabView;
class BView;

enum tab_position {
	B_TAB_FIRST = 999,
	B_TAB_FRONT,
	B_TAB_ANY
};

class BTab {
public:
	explicit BTab(BView* contents = nullptr);
	virtual ~BTab();

	const char* Label() const;
	virtual void SetLabel(const char* label);
	bool IsSelected() const { return mSelected; }
	// Attaches the tab's view to owner (the tab view's container).
	virtual void Select(BView* owner);
	// Detaches the tab's view from its container.
	virtual void Deselect();
	virtual void SetEnabled(bool enabled) { mEnabled = enabled; }
	bool IsEnabled() const { return mEnabled; }
	void MakeFocus(bool inFocus = true) { mFocus = inFocus; }
	bool IsFocus() const { return mFocus; }
	// The tab owns its view and deletes it with itself.
	virtual void SetView(BView* view);
	BView* View() const { return mView; }
	// Gives the view up without deleting it (for a view that is going away).
	BView* ReleaseView();
	// The tab view the tab belongs to, or null.
	BTabView* TabView() const { return mTabView; }

	virtual void DrawFocusMark(BView* owner, BRect frame);
	virtual void DrawLabel(BView* owner, BRect frame);
	// The outline and the label in the strip's usual style, over whatever
	// the owner's area holds (the base fills nothing).
	virtual void DrawTab(BView* owner, BRect frame, tab_position position, bool full = true);

private:
	friend class BTabView;
	BView* mView;
	BTabView* mTabView = nullptr;
	BString mLabel;
	bool mSelected = false;
	bool mEnabled = true;
	bool mFocus = false;
};
