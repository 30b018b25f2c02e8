#include "findings/CListView.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/CUrlText.h"
#include "common/CSafeText.h"
#include "common/Constants.h"
#include "platform/app/AppDefs.h"
#include "platform/app/BClipboard.h"
#include "platform/app/BMessage.h"
#include "platform/app/BMessenger.h"
#include "platform/app/BRoster.h"
#include "platform/interface/BBitmap.h"
#include "platform/interface/BFont.h"
#include "platform/interface/BMenuItem.h"
#include "platform/interface/BPopUpMenu.h"
#include "platform/interface/BTextView.h"
#include "platform/interface/BWindow.h"
#include "platform/support/BList.h"
#include "platform/kernel/OS.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BMimeType.h"
#include "platform/support/TypeConstants.h"
#include "scan/CFinding.h"

// The rows of one group: its group row, its detail rows (the mCount rows
// after it, in byte order of their texts, equal texts newest first) and where
// the last one went, from where the next one is looked for.
class CListView::GroupRows {
public:
	explicit GroupRows(CListItem* row) : mRow(row) {}

	CListItem* Row() const { return mRow; }

	// The number of the group's rows whose text is smaller: where a new
	// row goes. The group row is at the full index first - 1.
	int32 PlaceOf(const CListView& list, int32 first, const char* text) const
	{
		auto less = [&](int32 at) {
			return std::strcmp(list.FullListItemAt(first + at)->Text(), text) < 0;
		};
		// Galloping away from the last place for a few steps, then halving
		// what is left through the row index: the answer lies in [low, high].
		const int32 count = int32(mRow->mCount);
		int32 low = 0;
		int32 high = count;
		int32 step = 1;
		if (mLast < count && less(mLast)) {
			low = mLast + 1;
			for (; low < high && step <= GALLOP_LIMIT; step *= 2) {
				const int32 probe = std::min(low + step - 1, high - 1);
				if (!less(probe)) {
					high = probe;
					break;
				}
				low = probe + 1;
			}
		} else {
			high = std::min(mLast, count);
			for (; low < high && step <= GALLOP_LIMIT; step *= 2) {
				const int32 probe = std::max(high - step, low);
				if (less(probe)) {
					low = probe + 1;
					break;
				}
				high = probe;
			}
		}
		return list.mRows.PartitionPoint(first + low, first + high, [text](const BListItem* row) {
			return std::strcmp(static_cast<const CListItem*>(row)->Text(), text) < 0;
		}) - first;
	}
	// Rows went in at that place.
	void Added(int32 place, int32 count)
	{
		mRow->mCount += uint32(count);
		mLast = place + count;
	}

private:
	// How far the search gallops before it halves what is left: findings
	// of one folder land within a few dozen rows of each other.
	static constexpr int32 GALLOP_LIMIT = 64;

	CListItem* mRow;
	int32 mLast = 0;
};

namespace {

// From this many rows on, an emptied list is freed later, off the window's
// thread.
constexpr int32 LARGE_LIST = 10000;
const char* const TRACKER_SIGNATURE = "application/x-vnd.Be-TRAK";
const char* const FILETYPES_SIGNATURE = "application/x-vnd.Be-MIMA";

// What a row draws before its text: the icon and its spacing.
const float ICON_SPACE = 24;

enum : uint32 {
	CMD_COPY = 'copy',
	CMD_SYSTEM_TYPE = 'mime',
	CMD_FILE_TYPE = 'file',
	CMD_OPEN_FOLDER = 'open',
	DRAG_MESSAGE = 'xxxx'
};

// The text of a format with its two strings, however long they are.
BString Format(const char* format, const char* text, const char* error)
{
	char buffer[1000];
	int length = std::snprintf(buffer, sizeof(buffer), format, text, error);
	if (length < int(sizeof(buffer)))
		return BString(buffer);
	std::vector<char> large(length + 1);
	std::snprintf(large.data(), large.size(), format, text, error);
	return BString(large.data());
}

}

CListView::CListView(BRect frame, BTextView* infoView)
	:
	BOutlineListView(frame, "", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_NAVIGABLE),
	mSearching(false),
	mTypeCount(0),
	mInfoView(infoView),
	mDragItem(nullptr),
	mGeneration(0)
{
	CListItem::SetUp();
}

CListView::~CListView()
{
	Empty();
	FreeEmptiedRows();
}

void CListView::AddListItem(CListItem::eType type, const char* mimeType, const char* path,
	BBitmap* icon)
{
	AddListItem(type, mimeType, path, CListItem::SharedIcon(icon));
}

void CListView::AddListItem(CListItem::eType type, const char* mimeType, const char* path,
	std::shared_ptr<BBitmap> icon)
{
	std::vector<ReadyRow> rows;
	rows.push_back({mimeType, std::make_unique<CListItem>(type, path, std::move(icon), 1)});
	AddRows(&rows);
}

void CListView::AddListItems(const std::vector<Finding>& findings)
{
	std::vector<ReadyRow> rows = MakeRows(findings);
	AddRows(&rows);
}

// In the order of their texts, equal ones in the order they came: each group
// is looked up once and each place is found near the one before. Each is
// still placed before the equal texts filed before it, so the rows are those
// of filing them one by one.
std::vector<CListView::ReadyRow> CListView::MakeRows(const std::vector<Finding>& findings)
{
	std::vector<const Finding*> sorted;
	sorted.reserve(findings.size());
	for (const Finding& finding : findings)
		sorted.push_back(&finding);
	std::stable_sort(sorted.begin(), sorted.end(), [](const Finding* a, const Finding* b) {
		const int order = std::strcmp(a->mimeType, b->mimeType);
		return order != 0 ? order < 0 : std::strcmp(a->path, b->path) < 0;
	});
	std::vector<ReadyRow> rows;
	rows.reserve(sorted.size());
	for (const Finding* finding : sorted) {
		rows.push_back({finding->mimeType,
			std::make_unique<CListItem>(finding->type, finding->path, finding->icon, 1,
				finding->detail)});
	}
	return rows;
}

void CListView::AddRows(std::vector<ReadyRow>* rows)
{
	GroupRows* group = nullptr;
	BList run(64);
	for (size_t first = 0; first < rows->size();) {
		GroupRows* before = group;
		first = FileRun(rows, first, &group, &run);
		if (before != nullptr && group != before)
			InvalidateItem(IndexOf(before->Row()));
	}
	if (group != nullptr)
		InvalidateItem(IndexOf(group->Row()));
}

size_t CListView::FileRun(std::vector<ReadyRow>* rows, size_t first, GroupRows** group,
	BList* run)
{
	std::vector<ReadyRow>& ready = *rows;
	const char* mimeType = ready[first].mimeType;
	const CListItem* head = ready[first].row.get();
	int32 groupIndex;
	if (*group != nullptr && std::strcmp(mimeType, (*group)->Row()->Text()) == 0)
		groupIndex = FullListIndexOf((*group)->Row());
	else
		*group = FindOrMakeGroup(mimeType, head->mType, &groupIndex);
	// The group's rows are in byte order: a new one goes before the first
	// row whose text is not smaller, so before equal ones. The rows after
	// the first that are greater than the one before them and not greater
	// than the row of the list the first goes before follow it there.
	const int32 place = (*group)->PlaceOf(*this, groupIndex + 1, head->Text());
	const char* next = place < int32((*group)->Row()->mCount)
		? FullListItemAt(groupIndex + 1 + place)->Text() : nullptr;
	size_t end = first + 1;
	while (end < ready.size() && std::strcmp(ready[end].mimeType, mimeType) == 0
		&& std::strcmp(ready[end - 1].row->Text(), ready[end].row->Text()) < 0
		&& (next == nullptr || std::strcmp(ready[end].row->Text(), next) <= 0))
		end++;
	run->MakeEmpty();
	for (size_t i = first; i < end; i++) {
		Measure(ready[i].row.get());
		run->AddItem(ready[i].row.release());
	}
	if (!AddList(run, groupIndex + 1 + place)) {
		for (int32 i = 0; i < run->CountItems(); i++)
			delete static_cast<CListItem*>(run->ItemAt(i));
		return end;
	}
	(*group)->Added(place, run->CountItems());
	return end;
}

CListView::GroupRows* CListView::FindOrMakeGroup(const char* mimeType, CListItem::eType kind,
	int32* groupIndex)
{
	auto next = mGroups.lower_bound(mimeType);
	if (next != mGroups.end() && std::strcmp(next->first, mimeType) == 0) {
		*groupIndex = FullListIndexOf(next->second->Row());
		return next->second.get();
	}
	*groupIndex = next == mGroups.end() ? FullListCountItems()
		: FullListIndexOf(next->second->Row());
	mTypeCount++;
	BBitmap* groupIcon = new BBitmap(MICON_RECT, B_CMAP8);
	if (BMimeType(mimeType).GetIcon(groupIcon, B_MINI_ICON) != B_OK) {
		delete groupIcon;
		groupIcon = nullptr;
	}
	CListItem* row = new CListItem(CListItem::eMimeType, mimeType, CListItem::SharedIcon(groupIcon),
		0, kind == CListItem::eParameters ? CFinding::Error(CFinding::eParameters) : nullptr);
	Measure(row);
	AddItem(row, *groupIndex);
	Collapse(row);
	return mGroups.emplace_hint(next, row->Text(), new GroupRows(row))->second.get();
}

// The sideways scroll range follows the widest row. Measuring every path
// would cost a font lookup per finding; the widest row is as good as always
// among the longest texts, so only a text longer than all before it of its
// level is measured (a few dozen a scan).
void CListView::Measure(CListItem* row)
{
	const bool group = row->OutlineLevel() == 0;
	size_t& longest = mLongestText[group ? 0 : 1];
	const size_t length = std::strlen(row->Text());
	if (length <= longest)
		return;
	longest = length;
	const BFont* font = group ? CListItem::mFont0 : CListItem::mFont1;
	float width = ICON_SPACE + font->StringWidth(row->Text());
	if (group)
		width += CListItem::mFont1->StringWidth("    (0000000)");
	row->SetWidth(width);
}

void CListView::SelectionChanged()
{
	if (mInfoView == nullptr)
		return;
	int32 index = CurrentSelection();
	CListItem* item = index >= 0 ? ItemAt(index) : nullptr;
	mInfoView->SetText(item != nullptr ? InfoText(item).String() : "");
}

BString CListView::InfoText(const CListItem* item)
{
	if (item == nullptr)
		return BString("");
	const std::string shown = CSafeText::Shown(item->Text(), CSafeText::FOR_WINDOW);
	const char* text = shown.c_str();
	if (item->mType == CListItem::eMimeType) {
		if (std::strcmp(item->Text(), CFinding::MISSING_TYPE) == 0)
			return BString("Files without MIME type");
		if (std::strcmp(item->Text(), CFinding::UNREADABLE) == 0)
			return BString("Folders and files that cannot be read");
		if (std::strcmp(item->Text(), CFinding::UNWRITABLE) == 0)
			return BString("Files whose type could not be written");
		const char* error = item->Detail()[0] != '\0' ? item->Detail()
			: BMimeType::IsValid(item->Text()) ? "Illegal MIME type"
			: "Illegal characters in  MIME type";
		return Format("MIME type:  %s\nError:  %s", text, error);
	}
	if (!CFinding::IsFinding(item->mType))
		return BString("");
	const CFinding::eKind kind = CFinding::eKind(item->mType);
	// The kind's words, then what the row was given beside its path.
	return BString((std::string(CFinding::Subject(kind)) + text + "\nError:  "
		+ CFinding::Error(kind) + item->Detail()).c_str());
}

int32 CListView::HeldButtons() const
{
	int32 buttons = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("buttons", &buttons);
	return buttons;
}

void CListView::MouseDown(BPoint where)
{
	const int32 buttons = HeldButtons();
	int32 index = IndexOf(where);
	CListItem* item = index >= 0 ? ItemAt(index) : nullptr;
	if (item == nullptr) {
		DeselectAll();
		return;
	}

	uint32 generation = mGeneration;
	if (item->OutlineLevel() == 0 && where.x < 11) {
		if (item->IsExpanded())
			Collapse(item);
		else
			Expand(item);
	} else if (buttons == B_PRIMARY_MOUSE_BUTTON) {
		Select(index);
	} else if (buttons == B_SECONDARY_MOUSE_BUTTON) {
		Select(index);
		BString text(item->Text());
		const CListItem::eType kind = item->mType;
		BPopUpMenu* menu = MakeContextMenu(item);
		BMenuItem* chosen = menu->Go(ConvertToScreen(where));
		if (chosen != nullptr && chosen->Message() != nullptr)
			RunCommand(chosen->Message()->what, text.String(), kind);
		delete menu;
	}
	// Only the primary button drags; the context menu took the release of
	// the secondary one, so arming after it would stick the row to the pointer.
	if (generation != mGeneration || buttons != B_PRIMARY_MOUSE_BUTTON)
		return;
	SetMouseEventMask(B_POINTER_EVENTS, 0);
	mDragItem = item;
}

BPopUpMenu* CListView::MakeContextMenu(const CListItem* item) const
{
	BPopUpMenu* menu = new BPopUpMenu("PopUp", false, false, B_ITEMS_IN_COLUMN);
	BMenuItem* title = new BMenuItem(CSafeText::Shown(item->Text(), CSafeText::FOR_WINDOW).c_str(),
		nullptr);
	title->SetEnabled(false);
	menu->AddItem(title);
	menu->AddSeparatorItem();
	switch (item->mType) {
		case CListItem::eMimeType:
			menu->AddItem(new BMenuItem("Copy type to clipboard", new BMessage(CMD_COPY)));
			menu->AddItem(new BMenuItem("Edit system file type", new BMessage(CMD_SYSTEM_TYPE)));
			break;
		case CListItem::eFile:
		case CListItem::eContent:
		case CListItem::eApplSignature:
		case CListItem::eApplSupportedType:
		case CListItem::eMissing:
		case CListItem::eParameters:
		case CListItem::eUnwritable:
			menu->AddItem(new BMenuItem("Copy path to clipboard", new BMessage(CMD_COPY)));
			menu->AddItem(new BMenuItem("Edit file type", new BMessage(CMD_FILE_TYPE)));
			menu->AddItem(new BMenuItem("Open folder", new BMessage(CMD_OPEN_FOLDER)));
			break;
		case CListItem::eUnreadable:
			menu->AddItem(new BMenuItem("Copy path to clipboard", new BMessage(CMD_COPY)));
			menu->AddItem(new BMenuItem("Open folder", new BMessage(CMD_OPEN_FOLDER)));
			break;
	}
	return menu;
}

void CListView::RunCommand(uint32 command, const char* text, CListItem::eType kind)
{
	switch (command) {
		case CMD_COPY:
			if (kind == CListItem::eMimeType)
				CopyEntryToClipboard(text);
			else
				CopyPathToClipboard(text);
			break;
		case CMD_SYSTEM_TYPE:
			be_roster->Launch(FILETYPES_SIGNATURE, (BMessage*)nullptr);
			break;
		case CMD_FILE_TYPE:
			EditMimeType(text);
			break;
		case CMD_OPEN_FOLDER:
			OpenTrackerDir(text);
			break;
	}
}

void CListView::MouseMoved(BPoint, uint32, const BMessage*)
{
	if (mDragItem == nullptr)
		return;
	// A release we did not see (it went elsewhere) ends the arming too.
	if ((HeldButtons() & B_PRIMARY_MOUSE_BUTTON) == 0) {
		mDragItem = nullptr;
		return;
	}
	StartDrag(mDragItem);
}

void CListView::MouseUp(BPoint)
{
	mDragItem = nullptr;
}

void CListView::StartDrag(CListItem* item)
{
	std::fputs("Start Dragging\n", stdout);
	std::fflush(stdout);

	font_height height;
	CListItem::mFont0->GetHeight(&height);
	float width = StringWidth(item->Text());
	BBitmap* image = new BBitmap(BRect(0, 0, width, height.leading + height.ascent + height.descent),
		B_RGBA32, true);
	// The bitmap's own whole-pixel bounds, so the pointer holds its corner.
	BRect rect = image->Bounds();
	BView* view = new BView(rect, "", B_FOLLOW_NONE, 0);
	image->AddChild(view);
	if (image->Lock()) {
		view->SetHighColor(0, 0, 0, 0);
		view->FillRect(rect);
		view->SetDrawingMode(B_OP_ALPHA);
		view->SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_COMPOSITE);
		view->SetHighColor(0, 0, 0, 255);
		view->DrawString(item->Text(), BPoint(0, height.leading + height.ascent));
		view->StrokeRect(rect);
		view->Sync();
		image->Unlock();
	}
	image->RemoveChild(view);
	delete view;

	BMessage drag(DRAG_MESSAGE);
	DragMessage(&drag, image, B_OP_ALPHA, BPoint(rect.right, rect.bottom), nullptr);
	mDragItem = nullptr;
}

void CListView::SendRefs(const char* signature, const char* path, bool launch)
{
	BEntry entry;
	if (entry.SetTo(path, false) != B_OK)
		return;
	if (std::strcmp(signature, TRACKER_SIGNATURE) == 0 && !entry.IsDirectory()
		&& entry.GetParent(&entry) != B_OK)
		return;
	entry_ref ref;
	if (entry.GetRef(&ref) != B_OK)
		return;
	BMessage refs(B_REFS_RECEIVED);
	refs.AddRef("refs", &ref);

	// The file manager of the desktop is reached through the roster; the
	// platform's own windows also take messages directly.
	BMessenger running(signature);
	if (running.IsValid())
		running.SendMessage(&refs);
	else if (launch || be_roster->IsRunning(signature))
		be_roster->Launch(signature, &refs);
}

void CListView::OpenTrackerDir(const char* path)
{
	SendRefs(TRACKER_SIGNATURE, path, false);
}

void CListView::EditMimeType(const char* path)
{
	SendRefs(FILETYPES_SIGNATURE, path, true);
}

void CListView::CopyEntryToClipboard(const char* text)
{
	ToClipboard(text, nullptr);
}

void CListView::CopyPathToClipboard(const char* path)
{
	BString uri(CUrlText::FileUrl(path));
	uri << "\r\n";
	ToClipboard(path, uri.String());
}

void CListView::ToClipboard(const char* text, const char* uri)
{
	if (be_clipboard == nullptr || !be_clipboard->Lock())
		return;
	be_clipboard->Clear();
	BMessage* data = be_clipboard->Data();
	data->AddData("text/plain", B_MIME_TYPE, text, std::strlen(text));
	if (uri != nullptr)
		data->AddData("text/uri-list", B_MIME_TYPE, uri, std::strlen(uri));
	be_clipboard->Commit();
	be_clipboard->Unlock();
}

CListItem* CListView::ItemAt(int32 index) const
{
	return static_cast<CListItem*>(BOutlineListView::ItemAt(index));
}

CListItem* CListView::FullListItemAt(int32 index) const
{
	return static_cast<CListItem*>(BOutlineListView::FullListItemAt(index));
}

void CListView::ExpandAll()
{
	for (auto& group : mGroups)
		Expand(group.second->Row());
}

void CListView::CollapseAll()
{
	for (auto& group : mGroups)
		Collapse(group.second->Row());
}

void CListView::Empty()
{
	mTypeCount = 0;
	mLongestText[0] = mLongestText[1] = 0;
	mGroups.clear();
	mDragItem = nullptr;
	mGeneration++;
	FreeEmptiedRows();
	std::unique_ptr<RowTree> rows = TakeRows();
	if (rows->CountRows() < LARGE_LIST)
		FreeRows(std::move(rows));
	else
		mEmptiedRows = std::move(rows);
}

void CListView::FreeEmptiedRows()
{
	if (mEmptiedRows == nullptr)
		return;
	FreeRows(std::move(mEmptiedRows));
	// The memory stays with the allocator otherwise, and the next rows come
	// on top of it.
	release_free_memory();
}

void CListView::FreeRows(std::unique_ptr<RowTree> rows)
{
	std::vector<BListItem*> items;
	items.reserve(rows->CountRows());
	for (int32 i = 0; i < rows->CountRows(); i++)
		items.push_back(rows->RowAt(i));
	rows->Clear();
	for (BListItem* item : items)
		delete item;
}
