#include "conversion/CConvList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/MessageCodes.h"
#include "platform/app/BMessage.h"
#include "platform/interface/BFont.h"

CConvList::CConvList(BRect frame)
	: BListView(frame, "ConversionList", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_NAVIGABLE)
{
	SetFont(be_fixed_font, B_FONT_ALL);
	SetSelectionMessage(new BMessage(MSG_RULE_SELECTED));
}

CConvList::~CConvList()
{
	FreeList();
}

void CConvList::AddEntry(const char* fromType, const char* toType, CMediaTypeList* types)
{
	if (fromType == nullptr || toType == nullptr || *fromType == '\0' || *toType == '\0')
		return;
	CConvItem* rule = new CConvItem(fromType, toType, types);
	// After every rule of a smaller or equal from-type, so that equal ones
	// keep the order in which they were added.
	int32 low = 0;
	int32 high = CountItems();
	while (low < high) {
		const int32 middle = low + (high - low) / 2;
		if (strcmp(rule->Type1(), ItemAt(middle)->Type1()) >= 0)
			low = middle + 1;
		else
			high = middle;
	}
	AddItem(rule, low);
	// Out of a window the list is not drawn: its rules (those the page
	// loads while it is built) are measured together when first needed.
	if (Window() == nullptr)
		mMeasured = false;
	// Only the new rule can widen the column: no need to measure them all,
	// which would make adding to a long list slow.
	if (mMeasured) {
		const float width = StringWidth(rule->Type1());
		mToWidth = std::max(CountItems() == 1 ? 0 : mToWidth, StringWidth(rule->Type2()));
		SetColumnWidth(CountItems() == 1 || width > mColumnWidth ? width : mColumnWidth);
	}
	Select(low);
	ScrollToSelection();
}

void CConvList::DeleteEntry()
{
	const int32 selected = CurrentSelection();
	if (selected >= 0)
		delete static_cast<CConvItem*>(RemoveItem(selected));
	CalcColumns();
}

void CConvList::CalcColumns()
{
	SetColumnWidth(MeasureAll());
}

float CConvList::ColumnWidth() const
{
	MeasureIfNeeded();
	return mColumnWidth;
}

float CConvList::ContentWidth() const
{
	const CConvItem* first = ItemAt(0);
	if (first == nullptr)
		return 0;
	MeasureIfNeeded();
	// As DrawItem places them: the to-type starts five half-heights and the
	// from-column after the row's left edge.
	const float half = std::floor((first->Height() - 1) * 0.5f);
	return 5 * half + mColumnWidth + mToWidth;
}

float CConvList::MeasureAll() const
{
	float widest = 0;
	mToWidth = 0;
	for (int32 index = 0; CConvItem* rule = ItemAt(index); index++) {
		widest = std::max(widest, StringWidth(rule->Type1()));
		mToWidth = std::max(mToWidth, StringWidth(rule->Type2()));
	}
	mMeasured = true;
	return widest;
}

void CConvList::MeasureIfNeeded() const
{
	// Nothing was drawn with the old widths: no redraw to ask for.
	if (!mMeasured)
		mColumnWidth = MeasureAll();
}

void CConvList::SetColumnWidth(float width)
{
	if (width == mColumnWidth)
		return;
	mColumnWidth = width;
	Invalidate();
}

CConvItem* CConvList::ItemAt(int32 index) const
{
	return static_cast<CConvItem*>(BListView::ItemAt(index));
}

void CConvList::FreeList()
{
	// The rows leave the list before they go: the list still knows them
	// while it empties.
	std::vector<CConvItem*> rules;
	rules.reserve(CountItems());
	for (int32 index = 0; CConvItem* rule = ItemAt(index); index++)
		rules.push_back(rule);
	MakeEmpty();
	for (CConvItem* rule : rules)
		delete rule;
}
