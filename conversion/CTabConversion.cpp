/*
 * Edits the conversion rules on a page where the visible list is the working copy. Edit changes
 * the list, PutPrefs copies the list into mRules and saves it, and ShowRules rebuilds the list
 * when a save or a refresh brought in other rules. Selecting a row fills the two fields, and Edit
 * reads them back when it adds a rule. The constructor does the layout and the first loading
 * through LayOut.
 */
#include "conversion/CTabConversion.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/Constants.h"
#include "common/MessageCodes.h"
#include "conversion/CConvList.h"
#include "conversion/CConvRules.h"
#include "conversion/CRuleSuggestions.h"
#include "platform/app/BMessage.h"
#include "platform/interface/BButton.h"
#include "platform/interface/BScrollView.h"
#include "platform/interface/BTextControl.h"
#include "platform/support/BList.h"
#include "platform/support/BString.h"
#include "settings/CPrefs.h"
#include "tabs/CPageWindow.h"

namespace {

// Gives a new[] array, which has to be freed with delete[].
char* CopyOf(const char* text)
{
	const size_t length = strlen(text);
	char* copy = new char[length + 1];
	memcpy(copy, text, length + 1);
	return copy;
}

}

CTabConversion::CTabConversion(BRect frame, CPageWindow* win)
	: CTabBase(frame, win, "TabConversion"),
	  mPrefs(new CPrefs(PREFS_CONV, PREFS_FOLDER)),
	  mRules(std::make_unique<CConvRules>(mPrefs)),
	  mMediaTypes(win != nullptr ? win->MediaTypes() : nullptr)
{
	// Comes last, because it loads the rules and so needs mRules and the type list in place.
	LayOut();
}

void CTabConversion::GetMinimumSize(float* width, float* height) const
{
	// The row of rule buttons left of "Start Conversion"; three rules above
	// the two fields.
	*width = WidthBetween(mSuggestButton, mStartButton, BORDER);
	*height = HeightAbove(mFromControl->Frame().top, 3);
}

CTabConversion::~CTabConversion()
{
	delete mPrefs;
}

void CTabConversion::LayOut()
{
	const BRect bounds = Bounds();
	const uint32 leftBottom = B_FOLLOW_LEFT | B_FOLLOW_BOTTOM;
	mAddButton = NewButton("Add", new BMessage(MSG_RULE_ADD), leftBottom);
	mChangeButton = NewButton("Change", new BMessage(MSG_RULE_CHANGE), leftBottom);
	mRemoveButton = NewButton("Remove", new BMessage(MSG_RULE_REMOVE), leftBottom);
	mSuggestButton = NewButton("Suggest", new BMessage(MSG_RULE_SUGGEST), leftBottom);
	mStartButton = NewButton("Start Conversion", nullptr, B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);

	const float buttonTop = bounds.bottom - mAddButton->Bounds().Height() + 1;
	mAddButton->MoveTo(0, buttonTop);
	mChangeButton->MoveTo(mAddButton->Frame().right + BORDER, buttonTop);
	mRemoveButton->MoveTo(mChangeButton->Frame().right + BORDER, buttonTop);
	mSuggestButton->MoveTo(mRemoveButton->Frame().right + BORDER, buttonTop);
	mStartButton->MoveTo(bounds.right - mStartButton->Bounds().Width() + 1,
		bounds.bottom - mStartButton->Bounds().Height() + 1);
	mChangeButton->SetEnabled(false);
	mRemoveButton->SetEnabled(false);
	// Nothing converts from this page yet; the scan does it.
	mStartButton->SetEnabled(false);

	// Built from the bottom up: each field is placed against the top of what stands below it, so
	// "To:" has to exist before "From:".
	mToControl = NewField("To:", mStartButton->Frame().top);
	mFromControl = NewField("From:", mToControl->Frame().top);

	BRect listFrame = bounds;
	listFrame.OffsetTo(0, 0);
	listFrame.InsetBy(2, 2);
	listFrame.right -= 14;
	// The list gives up the height of the button, both fields and three gaps of BORDER (15
	// pixels), besides the fixed 14.
	listFrame.bottom -= 14 + mStartButton->Bounds().Height() + mToControl->Bounds().Height()
		+ mFromControl->Bounds().Height() + 3 * BORDER;
	mList = new CConvList(listFrame);
	BScrollView* scroll = new BScrollView("", mList, B_FOLLOW_ALL_SIDES, 0, true, true,
		B_FANCY_BORDER);
	scroll->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));

	// Filled before it joins a window, so AddEntry puts off measuring and the columns are measured
	// together when first needed.
	LoadRules();
	AddChild(scroll);
}

BButton* CTabConversion::NewButton(const char* label, BMessage* message, uint32 resizingMode)
{
	BButton* button = new BButton(Bounds(), "", label, message, resizingMode,
		B_WILL_DRAW | B_NAVIGABLE);
	// Has to happen before LayOut reads the button's size: the frame passed above is the whole
	// page's.
	button->ResizeToPreferred();
	AddChild(button);
	return button;
}

BTextControl* CTabConversion::NewField(const char* label, float above)
{
	const BRect bounds = Bounds();
	BTextControl* field = new BTextControl(bounds, "", label, "", nullptr,
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_NAVIGABLE);
	float width = 0;
	float height = 0;
	field->GetPreferredSize(&width, &height);
	field->ResizeTo(bounds.Width(), height);
	field->MoveTo(0, above - height - BORDER);
	// Both fields start their input at the same x, after the longer label.
	field->SetDivider(StringWidth("From:") + BORDER);
	AddChild(field);
	return field;
}

void CTabConversion::LoadRules()
{
	// With true the rules are printed if they come from the preset; stored ones load silently.
	mRules->LoadOrPreset(true);
	for (const CConvRules::TRule& rule : mRules->Rules())
		mList->AddEntry(rule.first.c_str(), rule.second.c_str(), mMediaTypes);
	// Loading selects every rule it adds; the page starts with none selected,
	// as its buttons and fields say.
	mList->DeselectAll();
	// Each AddEntry scrolled to its rule, so the view goes back to the top.
	mList->ScrollTo(0, 0);
}

std::vector<CConvRules::TRule> CTabConversion::ListedRules() const
{
	std::vector<CConvRules::TRule> rules;
	for (int32 index = 0; CConvItem* rule = mList->ItemAt(index); index++)
		rules.emplace_back(rule->Type1(), rule->Type2());
	return rules;
}

void CTabConversion::ShowRules(const std::vector<CConvRules::TRule>& rules)
{
	// Stopping here keeps the selection and the scroll position when nothing differs.
	if (rules == ListedRules())
		return;
	const CConvItem* selected = mList->ItemAt(mList->CurrentSelection());
	// Copied now, as FreeList deletes the row that selected points to.
	const CConvRules::TRule kept = selected != nullptr
		? CConvRules::TRule(selected->Type1(), selected->Type2()) : CConvRules::TRule();
	mList->FreeList();
	int32 reselect = -1;
	for (const CConvRules::TRule& rule : rules) {
		mList->AddEntry(rule.first.c_str(), rule.second.c_str(), mMediaTypes);
		// AddEntry selects the row it adds, so CurrentSelection is that row's index. It stays
		// right because the rules arrive in list order and later ones go below. With none selected
		// before, kept has empty sides and matches no rule.
		if (reselect < 0 && rule == kept)
			reselect = mList->CurrentSelection();
	}
	if (reselect >= 0)
		mList->Select(reselect);
	else
		mList->DeselectAll();
	EnableRuleButtons();
}

void CTabConversion::RulesChanged()
{
	// Clear leaves the rules last read or saved as they are, so the refill from the list still
	// counts as edits against them.
	mRules->Clear();
	for (const CConvRules::TRule& rule : ListedRules())
		mRules->Add(rule.first.c_str(), rule.second.c_str());
	if (mRules->Refresh())
		ShowRules(mRules->Rules());
}

void CTabConversion::Selected()
{
	EnableRuleButtons();
	CConvItem* rule = mList->ItemAt(mList->CurrentSelection());
	if (rule == nullptr)
		return;
	mFromControl->SetText(rule->Type1());
	mToControl->SetText(rule->Type2());
}

void CTabConversion::EnableRuleButtons()
{
	const bool selected = mList->CurrentSelection() >= 0;
	mChangeButton->SetEnabled(selected);
	mRemoveButton->SetEnabled(selected);
}

void CTabConversion::Edit(TEdit what)
{
	// With both flags set the removal has to come first: AddEntry selects the new rule, and
	// DeleteEntry would then delete that one in place of the old.
	if (what & eEditRemove)
		mList->DeleteEntry();
	if (what & eEditAdd)
		mList->AddEntry(mFromControl->Text(), mToControl->Text(), mMediaTypes);
	// The buttons follow the new selection at once, not only when the
	// list's own notice arrives. The fields keep what the user typed: an
	// edit that added nothing must not put the selected rule over it.
	EnableRuleButtons();
	PutPrefs();
}

void CTabConversion::Suggest()
{
	if (mMediaTypes == nullptr)
		return;
	const std::vector<CConvRules::TRule> rules = ListedRules();
	std::vector<CConvRules::TRule> offered;
	for (CConvRules::TRule& rule : CRuleSuggestions::Find(*mMediaTypes)) {
		if (!CRuleSuggestions::HasRuleFrom(rules, rule.first))
			offered.push_back(std::move(rule));
	}
	if (offered.empty())
		return;
	// Goes on after the name offered last and wraps round: with a, b and c on offer and b shown
	// last, c is next and then a. Comparing names, not positions, keeps the place when rules are
	// added in between; it needs offered in byte order, as Find returns it.
	auto next = std::find_if(offered.begin(), offered.end(),
		[this](const CConvRules::TRule& rule) { return rule.first > mSuggested; });
	if (next == offered.end())
		next = offered.begin();
	mSuggested = next->first;
	mFromControl->SetText(next->first.c_str());
	mToControl->SetText(next->second.c_str());
}

void CTabConversion::PutPrefs()
{
	mRules->Clear();
	for (const CConvRules::TRule& rule : ListedRules())
		mRules->Add(rule.first.c_str(), rule.second.c_str());
	// Save may have merged in rules another process wrote, hence the redisplay. On failure the
	// list keeps the user's edits, and a later save tries them again.
	if (mRules->Save() == B_OK)
		ShowRules(mRules->Rules());
}

void CTabConversion::FillConvList(BList* fromTypes, BList* toTypes)
{
	// The two lists run in step: the same index in both belongs to one rule.
	for (int32 index = 0; CConvItem* rule = mList->ItemAt(index); index++) {
		fromTypes->AddItem(CopyOf(rule->Type1()));
		toTypes->AddItem(CopyOf(rule->Type2()));
	}
}

void CTabConversion::ToClipboard(TCpyWhat what)
{
	BString text;
	if (what == CPY_SELECTED) {
		if (CConvItem* rule = mList->ItemAt(mList->CurrentSelection()))
			text << rule->Type1() << " -> " << rule->Type2() << "\n";
	} else {
		// Full stops pad every from-type to the longest, so that the arrows
		// line up in a fixed-width font.
		int32 longest = 0;
		for (int32 index = 0; CConvItem* rule = mList->ItemAt(index); index++)
			longest = std::max(longest, static_cast<int32>(strlen(rule->Type1())));
		for (int32 index = 0; CConvItem* rule = mList->ItemAt(index); index++) {
			const int32 length = static_cast<int32>(strlen(rule->Type1()));
			text << rule->Type1();
			// With from-types of 10 and 7 bytes the first gets no full stop and the second three.
			if (longest > length)
				text.Append('.', longest - length);
			text << " -> " << rule->Type2() << "\n";
		}
	}
	CTabBase::ToClipboard(text.String(), text.Length());
}

bool CTabConversion::ListIsEmpty()
{
	return mList->CountItems() == 0;
}

bool CTabConversion::ListIsOutline()
{
	// The rules are flat rows with nothing to fold.
	return false;
}

bool CTabConversion::ListIsSelected()
{
	return mList->CurrentSelection() >= 0;
}
