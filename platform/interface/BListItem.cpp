#include "platform/interface/BListItem.h"

#include <cmath>

#include "platform/interface/BFont.h"
#include "platform/interface/BView.h"

BListItem::BListItem(uint32 outlineLevel, bool expanded)
	: mOutlineLevel(outlineLevel), mExpanded(expanded)
{
}

BListItem::~BListItem()
{
	if (mRowLeaf != nullptr)
		RowTree::Forget(this);
}

void BListItem::SetOutlineLevel(uint32 level)
{
	// The row index files rows by level; a change behind its back would
	// break it.
	if (mRowLeaf == nullptr)
		mOutlineLevel = level;
}

void BListItem::Update(BView* owner, const BFont* font)
{
	font_height height;
	font->GetHeight(&height);
	SetWidth(owner->Bounds().Width());
	SetHeight(ceilf(height.ascent + height.descent + height.leading));
}

BString BListItem::AccessibleText() const
{
	return BString();
}
