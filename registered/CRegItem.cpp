#include "registered/CRegItem.h"

#include <cmath>

#include "common/Constants.h"
#include "platform/interface/BFont.h"
#include "platform/interface/BView.h"

float CRegItem::mColumnWidth = 0;

CRegItem::CRegItem(const char* text, const char* date, uint32 level, bool expanded)
	: BListItem(level, expanded), mText(text), mDate(date)
{
}

CRegItem::~CRegItem() = default;

BListItem* CRegItem::Make(const char* text, const char* date, bool subType)
{
	return new CRegItem(text, date, 0, subType);
}

void CRegItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	if (IsSelected() || complete) {
		const rgb_color background = IsSelected() ? RGB_SELECTION : RGB_WHITE;
		owner->SetHighColor(background);
		owner->SetLowColor(background);
		owner->FillRect(frame);
	}
	BFont ownerFont;
	owner->GetFont(&ownerFont);

	const bool topLevel = OutlineLevel() == 0;
	const float half = floorf((frame.bottom - frame.top) * 0.5f);
	const float baseline = frame.bottom - 2;
	// Top-level rows sit one indent further left; the 10 keeps every date
	// of a level in one column.
	const float dateLeft = frame.left + 2 * half + mColumnWidth + (topLevel ? 10 : 0);

	owner->SetHighColor(RGB_BLACK);
	owner->SetFont(topLevel ? be_bold_font : be_fixed_font);
	owner->DrawString(mText.String(), BPoint(frame.left + half, baseline));

	owner->SetFont(be_fixed_font);
	owner->SetHighColor(topLevel ? RGB_BLACK : RGB_DGRAY);
	owner->DrawString(mDate.String(), BPoint(dateLeft, baseline));

	owner->SetFont(&ownerFont);
	owner->SetHighColor(RGB_BLACK);
	owner->SetLowColor(RGB_WHITE);
}
