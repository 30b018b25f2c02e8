#pragma once
// The findings list: every finding filed under a group row of its type, groups
// and findings in byte order, the selected row described in an info view, and
// a context menu that copies, opens the folder or edits the file's type.
//
// Filing a finding costs well below linear time: an index from group text to
// group row gives the group, and a search through the group's rows from the
// place of the group's last finding gives the place: O(log d) for a place d
// rows away, so findings that come folder by folder cost little, and
// O(log n) at worst. A batch is filed by runs: the rows of a type that go
// side by side cost one search and one insertion, O(1) a row after the first.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "findings/CListItem.h"
#include "platform/interface/BOutlineListView.h"
#include "platform/support/BString.h"

class BList;
class BPopUpMenu;
class BTextView;

class CListView : public BOutlineListView {
public:
	CListView(BRect frame, BTextView* infoView);
	~CListView() override;

	// Files one finding; takes over the icon (may be null).
	void AddListItem(CListItem::eType type, const char* mimeType, const char* path, BBitmap* icon);
	void AddListItem(CListItem::eType type, const char* mimeType, const char* path,
		std::shared_ptr<BBitmap> icon);

	// A finding on its way into the list.
	// The texts are copied into the rows: they need to last only while filed.
	struct Finding {
		CListItem::eType type;
		const char* mimeType;
		const char* path;
		std::shared_ptr<BBitmap> icon;   // null: the kind's own
		const char* detail = nullptr;    // beside the path (CListItem::Detail)
	};
	// Files many findings at once: the rows end as if each had been filed
	// by AddListItem in turn, and each group touched is redrawn once.
	void AddListItems(const std::vector<Finding>& findings);

	// The rows of a batch of findings, in the order they are filed in: made
	// without the list, so a worker makes them before it takes the lock. The
	// findings' types must last until the rows are filed.
	struct ReadyRow {
		const char* mimeType;
		std::unique_ptr<CListItem> row;
	};
	static std::vector<ReadyRow> MakeRows(const std::vector<Finding>& findings);
	// Files (and takes over) rows that MakeRows made, as AddListItems does.
	// The vector stays the caller's, its rows taken: the thread that made
	// it frees it.
	void AddRows(std::vector<ReadyRow>* rows);

	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragged) override;
	void SelectionChanged() override;

	void OpenTrackerDir(const char* path);
	void EditMimeType(const char* path);
	void CopyEntryToClipboard(const char* text);
	// The path's bytes as text, and as a file URL for file managers.
	void CopyPathToClipboard(const char* path);

	CListItem* ItemAt(int32 index) const;
	CListItem* FullListItemAt(int32 index) const;
	void ExpandAll();
	void CollapseAll();
	void Empty();
	void SetSearching(bool searching) { mSearching = searching; }
	// Frees the rows of a large list that Empty took out (a small one is
	// freed at once) and hands their memory back to the system. The worker
	// of the run that the emptying began calls it before it files anything,
	// so a million rows are not freed on the window's thread and the run's
	// rows take the place of the old ones. Also done by the next Empty and
	// by the destructor.
	void FreeEmptiedRows();

	// The description of a row in the info view ("" for none).
	static BString InfoText(const CListItem* item);
	// The context menu of a row, and what choosing one of its commands does.
	BPopUpMenu* MakeContextMenu(const CListItem* item) const;
	void RunCommand(uint32 command, const char* text, CListItem::eType kind);

	// The group rows by their text (the rows' own copies), for the index.
	struct TextLess {
		bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
	};
	class GroupRows;

	// The number of group rows: the distinct offending types.
	int32 TypeCount() const { return mTypeCount; }

private:
	// What the tests look at inside: the row a press armed for a drag.
	friend class CListViewProbe;

	// Files the rows from first on that go side by side into one group (made
	// if new) at one insertion, without redrawing; group is the one filed
	// into last, or null, and becomes this one. Returns the end of them.
	size_t FileRun(std::vector<ReadyRow>* rows, size_t first, GroupRows** group, BList* run);
	// A new group takes the error text of the kind of the row that made it.
	GroupRows* FindOrMakeGroup(const char* mimeType, CListItem::eType kind, int32* groupIndex);
	void ToClipboard(const char* text, const char* uri);
	// Gives the row its width when its text is the longest of its level yet.
	void Measure(CListItem* row);
	// The mouse buttons of the event being handled.
	int32 HeldButtons() const;
	void StartDrag(CListItem* item);
	static void SendRefs(const char* signature, const char* path, bool launch);

	static void FreeRows(std::unique_ptr<RowTree> rows);

	bool mSearching;
	int32 mTypeCount;
	BTextView* mInfoView;
	CListItem* mDragItem;
	std::map<const char*, std::unique_ptr<GroupRows>, TextLess> mGroups;
	// Counts the emptyings, so a row pressed before a nested menu loop is not
	// armed after the list was emptied under it.
	uint32 mGeneration;
	// The rows of the last emptying, until they are freed.
	std::unique_ptr<RowTree> mEmptiedRows;
	// The longest text in bytes of the group rows and of the detail rows.
	size_t mLongestText[2] = {0, 0};
};
