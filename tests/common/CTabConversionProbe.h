#pragma once
// The tests' and the fuzz target's way into the "Auto-Conversion" page (its
// friend): its rule list, its two fields and its buttons.
#include "conversion/CTabConversion.h"

class CTabConversionProbe {
public:
	static CConvList* List(const CTabConversion* page) { return page->mList; }
	static BTextControl* FromControl(const CTabConversion* page) { return page->mFromControl; }
	static BTextControl* ToControl(const CTabConversion* page) { return page->mToControl; }
	static BButton* AddButton(const CTabConversion* page) { return page->mAddButton; }
	static BButton* ChangeButton(const CTabConversion* page) { return page->mChangeButton; }
	static BButton* RemoveButton(const CTabConversion* page) { return page->mRemoveButton; }
	static BButton* StartButton(const CTabConversion* page) { return page->mStartButton; }
	static BButton* SuggestButton(const CTabConversion* page) { return page->mSuggestButton; }
};
