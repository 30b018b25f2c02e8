/*
 * Keeps a rule's two types as heap copies and draws them as one row. Both validity flags are
 * worked out in Set, so a later change to the registered types shows only after another Set.
 * Drawing takes the column width from the owning list, which is how the arrows of its rows line
 * up.
 */
#include "conversion/CConvItem.h"

#include <cmath>
#include <cstring>

#include "common/CListColors.h"
#include "common/Constants.h"
#include "conversion/CConvList.h"
#include "conversion/CConvRules.h"
#include "platform/interface/BView.h"
#include "registry/CMediaTypeList.h"

namespace {

const rgb_color INVALID_FROM = {128, 0, 0, 255};
const rgb_color INVALID_TO = {192, 0, 0, 255};

}

CConvItem::CConvItem(const char* fromType, const char* toType, CMediaTypeList* types)
	: BListItem(0, true)
{
	Set(fromType, toType, types);
}

CConvItem::~CConvItem()
{
	delete[] mFromType;
	delete[] mToType;
}

void CConvItem::Set(const char* fromType, const char* toType, CMediaTypeList* types)
{
	Set(mFromType, fromType);
	Set(mToType, toType);
	// Judged with case ignored, as a check compares by default.
	mFromValid = types != nullptr && !CConvRules::FromUnregistered(mFromType, *types);
	// Without a type list both flags are false, and both sides are drawn in the invalid colours.
	mToValid = types != nullptr && types->IsInvalid(mToType, false) == 0;
}

void CConvItem::Set(char*& side, const char* text)
{
	if (text == nullptr)
		text = "";
	// The old copy goes first, so text must not point into it.
	delete[] side;
	const size_t length = strlen(text);
	side = new char[length + 1];
	memcpy(side, text, length + 1);
	// A byte 1 cannot be typed or shown; it stands for a full stop.
	for (char* c = side; *c != '\0'; c++) {
		if (*c == 1)
			*c = '.';
	}
}

void CConvItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	if (IsSelected() || complete) {
		const rgb_color background = IsSelected() ? RGB_SELECTION : CListColors::Base();
		owner->SetHighColor(background);
		owner->SetLowColor(background);
		owner->FillRect(frame);
	}
	const float half = floorf((frame.bottom - frame.top) * 0.5f);
	const float baseline = frame.bottom - 2;
	CConvList* list = dynamic_cast<CConvList*>(owner);
	const float columnWidth = list != nullptr ? list->ColumnWidth() : 0;

	const rgb_color ink = CListColors::Ink(IsSelected());
	owner->SetHighColor(mFromValid ? ink : INVALID_FROM);
	owner->DrawString(mFromType, BPoint(frame.left + half, baseline));

	// With a frame 14 from top to bottom half is 7; a column 60 wide then puts the from-type at 7,
	// the arrow from 74 to 88 and the to-type at 95. CConvList::ContentWidth counts on the same
	// five halves plus column.
	const float x1 = frame.left + half + columnWidth + half;
	const float mid = frame.bottom - half;
	const float tip = x1 + 2 * half;
	const float barb = floorf(half * 0.5f);
	owner->BeginLineArray(3);
	owner->AddLine(BPoint(x1, mid), BPoint(tip, mid), CListColors::Faint());
	owner->AddLine(BPoint(tip, mid), BPoint(x1 + half, mid - barb), CListColors::Faint());
	owner->AddLine(BPoint(tip, mid), BPoint(x1 + half, mid + barb), CListColors::Faint());
	owner->EndLineArray();

	owner->SetHighColor(mToValid ? ink : INVALID_TO);
	owner->DrawString(mToType, BPoint(x1 + 3 * half, baseline));

	// A row that is neither selected nor complete sets no low colour, and would otherwise take
	// over this row's selection colour.
	owner->SetHighColor(CListColors::Text());
	owner->SetLowColor(CListColors::Base());
}

BString CConvItem::AccessibleText() const
{
	BString text(mFromType != nullptr ? mFromType : "");
	text << " \u2192 " << (mToType != nullptr ? mToType : "");
	return text;
}
