#pragma once
// One conversion rule: files of the from-type get the to-type. Each side
// remembers whether it was marked as not registered when it was set
// (CConvRules::FromUnregistered for the from-type).
#include "platform/interface/BListItem.h"

class BView;
class CMediaTypeList;

class CConvItem : public BListItem {
public:
	CConvItem(const char* fromType, const char* toType, CMediaTypeList* types);
	~CConvItem() override;

	void Set(const char* fromType, const char* toType, CMediaTypeList* types);

	const char* Type1() const { return mFromType; }
	const char* Type2() const { return mToType; }
	bool FromValid() const { return mFromValid; }
	bool ToValid() const { return mToValid; }

	void DrawItem(BView* owner, BRect frame, bool complete) override;
	// The from-type, an arrow, the to-type: as the row shows them.
	BString AccessibleText() const override;

private:
	// A copy of the text, a byte 1 (a stand-in) made a full stop.
	static void Set(char*& side, const char* text);

	char* mFromType = nullptr;
	char* mToType = nullptr;
	bool mFromValid = false;
	bool mToValid = false;
};
