#pragma once
// One row of the registered types outline: a top-level type, or a full
// top/sub name, with its registration date in a column of its own.
#include "platform/interface/BListItem.h"
#include "platform/support/BString.h"

class BView;

class CRegItem : public BListItem {
public:
	CRegItem(const char* text, const char* date, uint32 level, bool expanded);
	~CRegItem() override;

	// A row of the outline as the type list fills it: level 0, a subtype's
	// row expanded.
	static BListItem* Make(const char* text, const char* date, bool subType);

	void DrawItem(BView* owner, BRect frame, bool complete) override;
	// The height of the font's line, and the width the row needs when its
	// name is cut to the shortest column.
	void Update(BView* owner, const BFont* font) override;

	const char* Text() const { return mText.String(); }
	const char* Date() const { return mDate.String(); }
	// The name, then its registration date.
	BString AccessibleText() const override;

	// Width of the widest subtype text in the fixed font; set by every load.
	static float mColumnWidth;

private:
	// Where the date starts in this row's frame, in a list that shows
	// visibleWidth pixels: after the widest name, moved left into sight
	// (down to a column of MIN_COLUMN_CHARS) when the list is narrower.
	float DateLeft(BRect frame, float visibleWidth) const;

	BString mText;
	BString mDate;
};
