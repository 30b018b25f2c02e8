#pragma once
// A frame around a target view with scroll bars along its right and bottom
// edges. The frame given to the target grows by the border (and the bars).
#include "platform/interface/BView.h"

class BScrollBar;

class BScrollView : public BView {
public:
	BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = 0, bool horizontal = false, bool vertical = false,
		border_style border = B_FANCY_BORDER);
	~BScrollView() override;

	BScrollBar* ScrollBar(orientation posture) const;
	BView* Target() const { return mTarget; }
	void SetBorder(border_style border);
	border_style Border() const { return mBorder; }
	void Draw(BRect updateRect) override;
	void GetPreferredSize(float* width, float* height) override;

private:
	BView* mTarget;
	BScrollBar* mHorizontal = nullptr;
	BScrollBar* mVertical = nullptr;
	border_style mBorder;
};
