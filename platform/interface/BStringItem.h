#pragma once
// A row that shows one line of text.
#include "platform/interface/BListItem.h"
#include "platform/support/BString.h"

class BStringItem : public BListItem {
public:
	explicit BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
	~BStringItem() override;

	void DrawItem(BView* owner, BRect frame, bool complete = false) override;
	// Width of the text and height of the font's line; keeps the baseline.
	void Update(BView* owner, const BFont* font) override;

	virtual void SetText(const char* text);
	const char* Text() const { return mText.String(); }
	BString AccessibleText() const override { return mText; }

private:
	BString mText;
	float mBaselineOffset = 0;
};
