#include "tabs/CBusyBar.h"

#include "platform/interface/BBitmap.h"
#include "platform/translation/BTranslationUtils.h"

BBitmap* CBusyBar::mImage = nullptr;

namespace {

constexpr int16 STEPS = 6;
constexpr rgb_color BUSY_FRAME = {128, 128, 128, 255};
constexpr rgb_color IDLE_FRAME = {192, 192, 192, 255};

}

CBusyBar::CBusyBar(BRect frame, const char* name, uint32 resizingMode)
	: BView(frame, name, resizingMode, B_WILL_DRAW), mStep(0), mBusy(false),
	mInner(Bounds().InsetByCopy(1, 1))
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetAccessibleRole(B_ACCESSIBLE_ANIMATION);
}

CBusyBar::~CBusyBar()
{
}

void CBusyBar::SetState(bool busy)
{
	mBusy = busy;
	mStep = (mStep + 1) % STEPS;
	Draw(Bounds());
}

void CBusyBar::Draw(BRect)
{
	const BRect bounds = Bounds();
	// Read when first shown busy: a Targa has no signature, and finding its
	// reader loads every image plugin, which start-up has no need of.
	if (mBusy && mImage == nullptr)
		mImage = BTranslationUtils::GetBitmap("ImgBusyBar");
	if (mBusy && mImage != nullptr) {
		const float h = bounds.bottom - bounds.top;
		DrawBitmap(mImage, BRect(0, mStep, 7, mStep + h - 2), mInner);
		SetHighColor(BUSY_FRAME);
	} else {
		SetHighColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		FillRect(mInner, B_SOLID_HIGH);
		SetHighColor(IDLE_FRAME);
	}
	StrokeRect(bounds);
}
