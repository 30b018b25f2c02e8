#include "platform/interface/BBox.h"

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
	: BView(frame, name, resizingMode, flags), mBorder(border)
{
}
BBox::~BBox() {}
void BBox::SetBorder(border_style border) { mBorder = border; Invalidate(); }
void BBox::SetLabel(const char* label) { mLabel.SetTo(label); Invalidate(); }
BRect BBox::InnerFrame() const { return Bounds().InsetByCopy(2, 2); }
void BBox::Draw(BRect) {}
void BBox::FrameResized(float, float) {}
void BBox::GetPreferredSize(float* width, float* height)
{
	*width = StringWidth(mLabel.String()) + 20;
	*height = 30;
}
