#pragma once
// The row of menus at the top of a window, the desktop's own menu bar. Its
// items' shortcuts work anywhere in the window; MenusBeginning is called
// before one of its menus opens.
#include "platform/interface/BMenu.h"

class BMenuBar : public BMenu {
public:
	BMenuBar(BRect frame, const char* name,
		uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	~BMenuBar() override;

	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void GetPreferredSize(float* width, float* height) override;

protected:
	QWidget* CreateNativeWidget(QWidget* parent) override;
	void ItemsChanged() override;

private:
	bool mResizeToFit;
};
