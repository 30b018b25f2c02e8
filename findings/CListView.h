#pragma once
// The findings list: every finding filed under a group row of its type, groups
// and findings in byte order, the selected row described in an info view, and
// a context menu that copies, opens the folder or edits the file's type.
//
// Filing a finding costs well below linear time: an index from group text to
// group row gives the group, and an order-statistics tree of the group's row
// texts the place, in O(log n) whatever order the findings come in.
#include <cstring>
#include <map>
#include <memory>

#include "findings/CListItem.h"
#include "platform/interface/BOutlineListView.h"
#include "platform/support/BString.h"

class BPopUpMenu;
class BTextView;

class CListView : public BOutlineListView {
public:
	CListView(BRect frame, BTextView* infoView);
	~CListView() override;

	// Files one finding; takes over the icon (may be null).
	void AddListItem(CListItem::eType type, const char* mimeType, const char* path, BBitmap* icon);

	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragged) override;
	void SelectionChanged() override;

	void OpenTrackerDir(const char* path);
	void EditMimeType(const char* path);
	void CopyEntryToClipboard(const char* text);

	CListItem* ItemAt(int32 index) const;
	CListItem* FullListItemAt(int32 index) const;
	void ExpandAll();
	void CollapseAll();
	void Empty();
	void SetSearching(bool searching) { mSearching = searching; }

	// The description of a row in the info view ("" for none).
	static BString InfoText(const CListItem* item);
	// The context menu of a row, and what choosing one of its commands does.
	BPopUpMenu* MakeContextMenu(const CListItem* item) const;
	void RunCommand(uint32 command, const char* text);

	// The group rows by their text (the rows' own copies), for the index.
	struct TextLess {
		bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
	};
	class GroupRows;

	bool mSearching;
	int32 mTypeCount;
	BTextView* mInfoView;
	CListItem* mDragItem;

private:
	void StartDrag(CListItem* item);
	static void SendRefs(const char* signature, const char* path, bool launch);

	std::map<const char*, std::unique_ptr<GroupRows>, TextLess> mGroups;
	// Counts the emptyings, so a row pressed before a nested menu loop is not
	// armed after the list was emptied under it.
	uint32 mGeneration;
};
