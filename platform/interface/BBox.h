#pragma once
// A frame with a label around a group of views.
#include "platform/interface/BView.h"
#include "platform/support/BString.h"

class BBox : public BView {
public:
	BBox(BRect frame, const char* name = nullptr, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
		border_style border = B_FANCY_BORDER);
	~BBox() override;

	void SetBorder(border_style border);
	border_style Border() const { return mBorder; }
	void SetLabel(const char* label);
	const char* Label() const { return mLabel.IsEmpty() ? nullptr : mLabel.String(); }
	// The area inside the frame and below the label.
	BRect InnerFrame() const;
	void Draw(BRect updateRect) override;
	void FrameResized(float newWidth, float newHeight) override;
	void GetPreferredSize(float* width, float* height) override;

private:
	BString mLabel;
	border_style mBorder;
};
