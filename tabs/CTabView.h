#pragma once
// The window's tab strip: the tabs and the box around the selected page.
#include "platform/interface/BTabView.h"

class CTabView : public BTabView {
public:
	CTabView(BRect frame, const char* name, button_width width, uint32 resizingMode);
	~CTabView() override;

	void Draw(BRect updateRect) override;
};
