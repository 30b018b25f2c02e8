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

	const char* Text() const { return mText.String(); }
	const char* Date() const { return mDate.String(); }

	// Width of the widest subtype text in the fixed font; set by every load.
	static float mColumnWidth;

private:
	BString mText;
	BString mDate;
};
