#pragma once
// The "Auto-Conversion" page: the user's conversion rules with the fields and
// buttons that edit them; it saves them after every edit and hands copies to
// the scan.
#include <string>

#include <memory>
#include <vector>

#include "conversion/CConvRules.h"
#include "tabs/CTabBase.h"

class BButton;
class BList;
class BMessage;
class BTextControl;
class CConvList;
class CMediaTypeList;
class CPrefs;
class CPageWindow;

class CTabConversion : public CTabBase {
public:
	// The edit operations, a set of two bits.
	enum TEdit {
		eEditRemove = 1,
		eEditAdd = 2,
		eEditChange = 3
	};

	CTabConversion(BRect frame, CPageWindow* win);
	~CTabConversion() override;

	// Follows the rule list's selection (MSG_RULE_SELECTED).
	void Selected();
	void Edit(TEdit what);
	// Fills the fields with the next rule the desktop's alias table suggests
	// (CRuleSuggestions) whose from-type has no rule yet, round again after
	// the last; the user still adds it. The fields stay as they are when
	// there is none.
	void Suggest();
	// Appends a new heap copy (free with delete[]) of every rule's from-type
	// to fromTypes and of its to-type to toTypes, in list order. The caller
	// holds the window's lock.
	void FillConvList(BList* fromTypes, BList* toTypes);

	// Writes the rules added and removed here into the file as it is now;
	// the list then shows the file's rules.
	void GetMinimumSize(float* width, float* height) const override;
	void PutPrefs() override;
	// The rules file was changed, perhaps by another process: the list shows
	// its rules, with what was changed here and not yet written.
	void RulesChanged();
	void ToClipboard(TCpyWhat what) override;
	bool ListIsEmpty() override;
	bool ListIsOutline() override;
	bool ListIsSelected() override;

private:
	// What the tests and the fuzz target look at and drive: the list, the
	// fields and the buttons (tests/common/CTabConversionProbe.h).
	friend class CTabConversionProbe;


	void LayOut();
	BButton* NewButton(const char* label, BMessage* message, uint32 resizingMode);
	BTextControl* NewField(const char* label, float above);
	void LoadRules();
	// The rules the list shows, in its order.
	std::vector<CConvRules::TRule> ListedRules() const;
	// Shows the rules, the selected one still selected when it is among them.
	void ShowRules(const std::vector<CConvRules::TRule>& rules);
	// "Change" and "Remove" are enabled exactly while a rule is selected.
	void EnableRuleButtons();

	CPrefs* mPrefs = nullptr;
	// The rules as last read or written, which the list's edits change.
	std::unique_ptr<CConvRules> mRules;
	CMediaTypeList* mMediaTypes = nullptr;
	CConvList* mList = nullptr;
	BButton* mAddButton = nullptr;
	BButton* mChangeButton = nullptr;
	BButton* mRemoveButton = nullptr;
	BButton* mStartButton = nullptr;
	BButton* mSuggestButton = nullptr;
	BTextControl* mFromControl = nullptr;
	BTextControl* mToControl = nullptr;
	// The from-type Suggest showed last.
	std::string mSuggested;
};
