#pragma once
// One conversion rule: files of the from-type get the to-type. Each side
// remembers whether it was a registered type when it was set.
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
	static void Set(char*& side, bool& valid, const char* text, CMediaTypeList* types);

	char* mFromType = nullptr;
	char* mToType = nullptr;
	bool mFromValid = false;
	bool mToValid = false;
};
