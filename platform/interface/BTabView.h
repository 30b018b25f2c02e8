#pragma once
// A row of tabs above a box that shows the selected tab's view inside its
// container view. The tabs are drawn by the view (Draw: DrawTabs, then
// DrawBox); a click on a tab selects it.
#include "platform/interface/BTab.h"
#include "platform/interface/BView.h"
#include "platform/support/BList.h"

class BTabView : public BView {
public:
	BTabView(BRect frame, const char* name, button_width width = B_WIDTH_AS_USUAL,
		uint32 resizingMode = B_FOLLOW_ALL,
		uint32 flags = B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS
			| B_NAVIGABLE);
	~BTabView() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void FrameResized(float newWidth, float newHeight) override;

	// Adds the tab (a new BTab when null) with target as its view; the view
	// takes both over. The first tab added is selected.
	virtual void AddTab(BView* target, BTab* tab = nullptr);
	virtual BTab* RemoveTab(int32 index);
	BTab* TabAt(int32 index) const;
	int32 CountTabs() const { return mTabs.CountItems(); }
	// Deselects the selected tab and selects this one (BTab::Select with the
	// container view).
	virtual void Select(int32 index);
	int32 Selection() const { return mSelection; }
	virtual void SetFocusTab(int32 index, bool focus);
	int32 FocusTab() const { return mFocus; }

	// The strip: each tab's frame in this view's coordinates.
	virtual BRect TabFrame(int32 index) const;
	// Draws every tab (the selected one last) and gives the selected tab's frame.
	virtual BRect DrawTabs();
	// The box below the tabs, open where the selected tab joins it.
	virtual void DrawBox(BRect selectedTabFrame);
	virtual void SetTabWidth(button_width width);
	button_width TabWidth() const { return mWidth; }
	virtual void SetTabHeight(float height);
	float TabHeight() const { return mTabHeight; }
	// The view that holds the selected tab's view, below the strip.
	BView* ContainerView() const { return mContainer; }
	BView* ViewForTab(int32 index) const;

private:
	void PlaceContainer();
	void AddPageKeys();
	// Selects the nearest enabled tab step tabs on; round: past the last
	// comes the first, else nothing beyond the ends.
	void SelectStep(int32 step, bool round);

	BList mTabs;
	BView* mContainer;
	button_width mWidth;
	float mTabHeight;
	int32 mSelection = -1;
	int32 mFocus = -1;
};
