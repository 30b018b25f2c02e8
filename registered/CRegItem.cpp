/*
 * Draws one outline row as a name and a date whose left edge is shared through a static column
 * width. DateLeft works out that edge from the frame and the visible width, and DrawItem then cuts
 * the name to the room left before it. Half the row's height serves as the unit of indent. Update
 * measures with the same indents and fonts, so a change to one of them has to be made in both
 * places.
 */
#include "registered/CRegItem.h"

#include <cmath>

#include "common/CListColors.h"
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

namespace {

// Names are cut (in the middle, "…") rather than the dates pushed out of
// sight, but never below this many characters.
const int32 MIN_COLUMN_CHARS = 24;
// Between a cut name and its date, and after the date.
const float GAP = 6;

float Half(BRect frame)
{
	return floorf((frame.bottom - frame.top) * 0.5f);
}

float MinColumn()
{
	return be_fixed_font->StringWidth("M") * MIN_COLUMN_CHARS;
}

}

float CRegItem::DateLeft(BRect frame, float visibleWidth) const
{
	const bool topLevel = OutlineLevel() == 0;
	// Top-level rows sit one indent further left; the 10 keeps every date
	// of a level in one column.
	const float natural = frame.left + 2 * Half(frame) + mColumnWidth + (topLevel ? 10 : 0);
	const float narrowest = frame.left + 2 * Half(frame) + std::min(mColumnWidth, MinColumn())
		+ (topLevel ? 10 : 0);
	const float inSight = visibleWidth - GAP - be_fixed_font->StringWidth(mDate.String());
	// The lower limit wins over keeping the date in sight. With natural 300 and narrowest 180, an
	// inSight of 200 puts the date at 200, but an inSight of 150 leaves it at 180.
	return std::max(narrowest, std::min(natural, inSight));
}

void CRegItem::Update(BView* owner, const BFont* font)
{
	BListItem::Update(owner, font);
	// A BRect includes its last pixel row, so a row 16 high has bottom 15 and Half gives 7.
	const BRect frame(0, 0, 0, Height() - 1);
	const BFont* nameFont = OutlineLevel() == 0 ? be_bold_font : be_fixed_font;
	const float name = std::min(nameFont->StringWidth(mText.String()), MinColumn());
	SetWidth(2 * Half(frame) + name + (OutlineLevel() == 0 ? 10 : 0)
		+ be_fixed_font->StringWidth(mDate.String()) + GAP);
}

void CRegItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	if (IsSelected() || complete) {
		const rgb_color background = IsSelected() ? RGB_SELECTION : CListColors::Base();
		owner->SetHighColor(background);
		owner->SetLowColor(background);
		owner->FillRect(frame);
	}
	BFont ownerFont;
	owner->GetFont(&ownerFont);

	const bool topLevel = OutlineLevel() == 0;
	const float textLeft = frame.left + Half(frame);
	const float baseline = frame.bottom - 2;
	const float dateLeft = DateLeft(frame, owner->Bounds().Width());

	const BFont* nameFont = topLevel ? be_bold_font : be_fixed_font;
	// The cut is made in a copy, so AccessibleText still gives the whole name.
	BString name(mText);
	nameFont->TruncateString(&name, B_TRUNCATE_MIDDLE, dateLeft - GAP - textLeft);
	const rgb_color ink = CListColors::Ink(IsSelected());
	owner->SetHighColor(ink);
	owner->SetFont(nameFont);
	owner->DrawString(name.String(), BPoint(textLeft, baseline));

	owner->SetFont(be_fixed_font);
	owner->SetHighColor(topLevel ? ink : CListColors::Dim());
	owner->DrawString(mDate.String(), BPoint(dateLeft, baseline));

	// The font goes back to the view's own, while the colours are set to the list's normal pair.
	owner->SetFont(&ownerFont);
	owner->SetHighColor(CListColors::Text());
	owner->SetLowColor(CListColors::Base());
}

BString CRegItem::AccessibleText() const
{
	BString text(mText);
	if (!mDate.IsEmpty())
		text << "  " << mDate;
	return text;
}
