#include "platform/interface/BMenuBar.h"

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout,
	bool resizeToFit)
	: BMenu(name, layout), mResizeToFit(resizeToFit)
{
	MoveTo(frame.LeftTop());
	ResizeTo(frame.Width(), frame.Height());
	SetResizingMode(resizingMode);
}
BMenuBar::~BMenuBar() {}
void BMenuBar::AttachedToWindow() { BMenu::AttachedToWindow(); }
void BMenuBar::DetachedFromWindow() { BMenu::DetachedFromWindow(); }
void BMenuBar::GetPreferredSize(float* width, float* height)
{
	*width = Bounds().Width();
	*height = 20;
}
QWidget* BMenuBar::CreateNativeWidget(QWidget*) { return nullptr; }
void BMenuBar::ItemsChanged() {}
