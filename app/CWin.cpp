/*
 * Builds the window in a fixed order, then works on the messages that reach it. The constructor
 * loads the type list, lays out menu bar, strip and pages, applies the stored tab and frame, and
 * starts the two watches before showing itself. From then on MessageReceived passes menu commands,
 * button messages and watch notices to the pages, after CommandEnabled has had its say. Closing
 * goes through SaveAndStop, whose mSaved flag keeps the window's and the application's way of
 * quitting from storing twice.
 */
#include "app/CWin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/CApplication.h"
#include "checker/CTabIllegal.h"
#include "common/BuildConfig.h"
#include "common/CUrlText.h"
#include "common/Constants.h"
#include "common/MessageCodes.h"
#include "conversion/CTabConversion.h"
#include "platform/app/BApplication.h"
#include "platform/app/BMessage.h"
#include "platform/app/BMessenger.h"
#include "platform/app/BRoster.h"
#include "platform/interface/BAlert.h"
#include "platform/interface/BBitmap.h"
#include "platform/interface/BMenu.h"
#include "platform/interface/BMenuBar.h"
#include "platform/interface/BMenuItem.h"
#include "platform/interface/BView.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/FolderWatch.h"
#include "platform/storage/BVolume.h"
#include "platform/storage/BVolumeRoster.h"
#include "platform/support/BList.h"
#include "platform/support/BString.h"
#include "platform/translation/BTranslationUtils.h"
#include "registered/CTabRegistered.h"
#include "registry/CMediaTypeList.h"
#include "settings/CPrefs.h"
#include "tabs/CTab.h"
#include "tabs/CTabBase.h"
#include "tabs/CTabView.h"

namespace {


// One row serves both ends: AddMenuBar makes the menu item from label and code, and
// MessageReceived looks the code up again to find the path. A code that is also a case of that
// switch would never reach the lookup.
struct DocuEntry {
	const char* label;
	uint32 code;
	const char* path;
};

const DocuEntry DOCU_ENTRIES[] = {
	{"About", MSG_HELP_ABOUT, "index.html"},
	{"Installation", MSG_HELP_INSTALLATION, "install.html"},
	{"Usage", MSG_HELP_USAGE, "usage.html"},
	{"MIME Guideline", MSG_HELP_GUIDELINE, "guide.html"},
	{"Author", MSG_HELP_AUTHOR, "author.html"},
	{"Legal Stuff", MSG_HELP_LEGAL, "legal.html"},
	{"Todo", MSG_HELP_TODO, "todo.html"},
	{"History", MSG_HELP_HISTORY, "history.html"},
};

BMenuItem* AddItem(BMenu* menu, const char* label, uint32 code, char shortcut = 0,
	uint32 modifiers = 0)
{
	BMenuItem* item = new BMenuItem(label, new BMessage(code), shortcut, modifiers);
	menu->AddItem(item);
	return item;
}

// The address part of a mailto: URL: everything but the characters an
// address is written with is escaped, so the setting cannot add headers or
// a body ("?attach=...").
BString MailtoUrl(const char* address)
{
	// The percent sign is not in the list, so an address stored already escaped gets escaped once
	// more. The equals sign stays, but without a bare question mark it starts no header.
	BString url("mailto:");
	url << CUrlText::Escaped(address, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
		"0123456789.-_+@!$'*/=^`{|}~");
	return url;
}

}

CWin::CWin()
	: CPageWindow(DEFAULT_FRAME, "", B_TITLED_WINDOW, 0)
{
	// Loaded before AddPages, so that a page asking the window for MediaTypes() finds the list in
	// place.
	mMediaTypes = new CMediaTypeList();
	mMediaTypes->LoadRegisteredTypes();

	BView* background = new BView(Bounds(), "", B_FOLLOW_ALL_SIDES, 0);
	background->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(background);

	AddMenuBar(background);
	// F1 opens the documentation, as on the desktop's other programs.
	AddShortcut(B_F1_KEY, 0, new BMessage(MSG_HELP_ABOUT));

	// Needs the menu bar, whose height is bottom + 1 because a BRect includes its last pixel: with
	// a bottom of 19 the bar is 20 high, and the strip starts at 3 * BORDER + 20.
	BRect stripFrame = Bounds();
	stripFrame.InsetBy(2 * BORDER, 2 * BORDER);
	stripFrame.top += BORDER + mMenuBar->Bounds().bottom + 1;
	mTabView = new CTabView(stripFrame, "tab_view", B_WIDTH_FROM_LABEL, B_FOLLOW_ALL_SIDES);
	background->AddChild(mTabView);
	mTabView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));

	BRect pageFrame = mTabView->Bounds();
	pageFrame.left += BORDER;
	pageFrame.top += BORDER;
	pageFrame.right -= BORDER + 3;
	pageFrame.bottom -= BORDER + mTabView->TabHeight() + 3;
	AddPages(pageFrame);

	SetTitle("Typewarden");
	// Needs the pages, since it measures the current one without a null check, and comes before
	// the stored frame is applied.
	SetMinimumSize();
	RestoreTabAndFrame();

	TileBackground(background);
	WatchVolumes();
	WatchSettings();
	Show();
}

CWin::~CWin()
{
	// SaveAndStop has usually deleted this already and left null, which delete ignores.
	delete mSettingsWatch;
	delete mVolumeRoster;
	delete mMediaTypes;
	// The views only borrow the picture.
	if (mBackground != nullptr) {
		mTabView->ClearViewBitmap();
		// The strip's parent is the background view of the constructor, which no field keeps.
		mTabView->Parent()->ClearViewBitmap();
	}
	delete mBackground;
}

void CWin::AddPages(BRect frame)
{
	// The order of these calls fixes the tab numbers. CurrentTab, the TabFrame(2) in
	// SetMinimumSize and the stored selected tab all rely on it, so a new or moved page means
	// changing them too.
	mTabIllegal = new CTabIllegal(frame, this);
	AddTab(mTabIllegal, "Illegal MIME Types");
	mTabRegistered = new CTabRegistered(frame, this);
	AddTab(mTabRegistered, "Registered MIME Types");
	mTabConversion = new CTabConversion(frame, this);
	AddTab(mTabConversion, "Auto-Conversion");
}

void CWin::TileBackground(BView* background)
{
	// The picture is light: on a dark palette it is left out, and the
	// panel's own colour shows.
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	// The weights add up to 1000, so this compares the weighted brightness with 128 without
	// dividing. A grey of 216 gives 216000 and keeps the picture; a grey of 48 gives 48000 and
	// leaves mBackground null.
	if (panel.red * 299 + panel.green * 587 + panel.blue * 114 < 128 * 1000)
		return;
	mBackground = BTranslationUtils::GetBitmap("ImgBackground");
	if (mBackground == nullptr)
		return;
	const BRect tile = mBackground->Bounds();
	background->SetViewBitmap(mBackground, tile, tile, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_TILE_BITMAP);
	// Shifted by the strip's place in the background, its tiles go on where
	// the background's leave off.
	BRect shifted = tile;
	// With the strip at 10, 40 the tile starts at -10, -40, so the strip's first pixel shows the
	// tile's pixel 10, 40, just as the background would there.
	shifted.OffsetBy(-mTabView->Frame().left, -mTabView->Frame().top);
	mTabView->SetViewBitmap(mBackground, tile, shifted, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_TILE_BITMAP);
}

void CWin::WatchVolumes()
{
	// Watching starts before the mounted volumes are listed, so that one mounted in between is not
	// missed. Such a volume can reach AddVolume both ways.
	mVolumeRoster = new BVolumeRoster();
	mVolumeRoster->StartWatching(BMessenger(this));
	BVolume volume;
	while (mVolumeRoster->GetNextVolume(&volume) == B_OK)
		mTabIllegal->AddVolume(volume);
}

bool CWin::QuitRequested()
{
	// The result does not matter here: the window closes either way. When the application then
	// handles the posted quit and calls SaveAndStop on a window still listed, it gets false and
	// does not quit that window again.
	SaveAndStop();
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

bool CWin::SaveAndStop()
{
	if (mSaved)
		return false;
	// Set before the work, so that a further call returns at once. The watches end first, then the
	// workers are told to stop, and only then do the pages store their settings.
	mSaved = true;
	mVolumeRoster->StopWatching();
	delete mSettingsWatch;
	mSettingsWatch = nullptr;
	mTabRegistered->StartStop(true);
	mTabIllegal->StartStop(true);
	Hide();
	mTabIllegal->PutPrefs();
	mTabRegistered->PutPrefs();
	mTabConversion->PutPrefs();
	// Only what changed in this run (or is not stored yet), so that a value
	// the command line set meanwhile stays.
	if (mTabView->Selection() != mRestoredTab || !GPrefsMain->HasInt32(PREFS_WIN_SELECTED_TAB))
		GPrefsMain->Put(PREFS_WIN_SELECTED_TAB, mTabView->Selection());
	// All four edges are compared, so a move without a resize counts as a change too.
	if (Frame() != mRestoredFrame || !GPrefsMain->HasRect(PREFS_WIN_FRAME))
		GPrefsMain->Put(PREFS_WIN_FRAME, Frame());
	return true;
}

void CWin::WatchSettings()
{
	// Without a settings folder mSettingsWatch stays null, and the window works on without notices
	// of outside changes.
	BDirectory folder;
	if (GPrefsMain->SettingsDir(&folder) == 0)
		mSettingsWatch = new FolderWatch(folder.Path(), BMessenger(this));
}

void CWin::RestoreTabAndFrame()
{
	// A stored tab the strip does not have selects the first one.
	const int32 tab = GPrefsMain->Int32(PREFS_WIN_SELECTED_TAB);
	mTabView->Select(mTabView->TabAt(tab) != nullptr ? tab : 0);
	const BRect frame = GPrefsMain->Rect(PREFS_WIN_FRAME);
	// BRect sizes are differences of edges: a frame from 100, 100 to 739, 579 gives 639 and 479,
	// which is 640 by 480 pixels.
	ResizeTo(frame.right - frame.left, frame.bottom - frame.top);
	MoveTo(frame.left, frame.top);
	// Read back rather than copied from the settings, so that SaveAndStop compares with what was
	// really applied. If tab 7 was stored and tab 0 selected instead, closing on tab 0 writes
	// nothing and the 7 stays stored.
	mRestoredTab = mTabView->Selection();
	mRestoredFrame = Frame();
}

void CWin::AddTab(CTabBase* page, const char* label)
{
	mTabView->AddTab(page, page->Tab());
	page->SetLabel(label);
}

CTabBase* CWin::CurrentTab()
{
	switch (mTabView->Selection()) {
		case 0:
			return mTabIllegal;
		case 1:
			return mTabRegistered;
		case 2:
			return mTabConversion;
		default:
			return nullptr;
	}
}

void CWin::FillConvList(BList* from, BList* to)
{
	mTabConversion->FillConvList(from, to);
}

void CWin::AddMenuBar(BView* parent)
{
	mMenuBar = new BMenuBar(parent->Bounds(), "MenuBar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		B_ITEMS_IN_ROW, true);

	BMenu* file = new BMenu("File", B_ITEMS_IN_COLUMN);
	// Quit and About are aimed at the application; the other items keep the default target, this
	// window, and arrive in MessageReceived.
	AddItem(file, "Quit", B_QUIT_REQUESTED, 'Q')->SetTarget(be_app);
	mMenuBar->AddItem(file);

	BMenu* list = new BMenu("List", B_ITEMS_IN_COLUMN);
	mCollapseItem = AddItem(list, "Collapse List", MSG_COLLAPSE, 'C', B_SHIFT_KEY);
	mExpandItem = AddItem(list, "Expand List", MSG_EXPAND, 'E', B_SHIFT_KEY);
	list->AddSeparatorItem();
	mCopyMenu = new BMenu("Copy to Clipboard…", B_ITEMS_IN_COLUMN);
	mCopySelectedItem = AddItem(mCopyMenu, "Selected Item", MSG_COPY_SELECTED, 'S');
	mCopyDisplayedItem = AddItem(mCopyMenu, "Displayed Items", MSG_COPY_DISPLAYED, 'D');
	mCopyAllItem = AddItem(mCopyMenu, "All Items", MSG_COPY_ALL, 'A');
	list->AddItem(mCopyMenu);
	mMenuBar->AddItem(list);

	BMenu* help = new BMenu("Help", B_ITEMS_IN_COLUMN);
	AddItem(help, "About…", B_ABOUT_REQUESTED, 'I')->SetTarget(be_app);
	AddItem(help, "Contact the Author…", MSG_MAIL);
	help->AddSeparatorItem();
	BMenu* docu = new BMenu("Documentation", B_ITEMS_IN_COLUMN);
	for (const DocuEntry& entry : DOCU_ENTRIES)
		AddItem(docu, entry.label, entry.code);
	help->AddItem(docu);
	mMenuBar->AddItem(help);

	parent->AddChild(mMenuBar);
}

void CWin::MenusBeginning()
{
	// Uses the same rule as MessageReceived, so what the menu offers and what is carried out
	// cannot differ.
	for (BMenuItem* item : {mCollapseItem, mExpandItem, mCopySelectedItem, mCopyDisplayedItem,
			 mCopyAllItem})
		item->SetEnabled(CommandEnabled(item->Command()));
}

bool CWin::CommandEnabled(uint32 command)
{
	CTabBase* page = CurrentTab();
	switch (command) {
		case MSG_COLLAPSE:
		case MSG_EXPAND:
		case MSG_COPY_DISPLAYED:
			// These three need an outline. On a flat list with entries they are off, while "All
			// Items" stays on.
			return page != nullptr && !page->ListIsEmpty() && page->ListIsOutline();
		case MSG_COPY_SELECTED:
			return page != nullptr && page->ListIsSelected();
		case MSG_COPY_ALL:
			return page != nullptr && !page->ListIsEmpty();
		default:
			// MessageReceived asks about each message, notices included, so anything that is not a
			// page command has to pass.
			return true;
	}
}

void CWin::MessageReceived(BMessage* message)
{
	// A command that reached us from a stale menu (or a shortcut typed as
	// the page changed) obeys the rules of the page it would act on.
	if (!CommandEnabled(message->what))
		return;
	CTabBase* page = CurrentTab();
	switch (message->what) {
		case MSG_CHECK:
			// Check, update and the rule commands go to their own page, whichever tab is selected.
			mTabIllegal->StartStop(false);
			break;
		case MSG_UPDATE:
			mTabRegistered->StartStop(false);
			break;
		case MSG_RULE_ADD:
			mTabConversion->Edit(CTabConversion::eEditAdd);
			break;
		case MSG_RULE_CHANGE:
			mTabConversion->Edit(CTabConversion::eEditChange);
			break;
		case MSG_RULE_REMOVE:
			mTabConversion->Edit(CTabConversion::eEditRemove);
			break;
		case MSG_RULE_SELECTED:
			mTabConversion->Selected();
			break;
		case MSG_RULE_SUGGEST:
			mTabConversion->Suggest();
			break;
		case MSG_COPY_SELECTED:
			if (page != nullptr)
				page->ToClipboard(CTabBase::CPY_SELECTED);
			break;
		case MSG_COPY_DISPLAYED:
			if (page != nullptr)
				page->ToClipboard(CTabBase::CPY_DISPLAYED);
			break;
		case MSG_COPY_ALL:
			if (page != nullptr)
				page->ToClipboard(CTabBase::CPY_ALL);
			break;
		case MSG_COLLAPSE:
			if (page != nullptr)
				page->CollapseExpand(true);
			break;
		case MSG_EXPAND:
			if (page != nullptr)
				page->CollapseExpand(false);
			break;
		case MSG_MAIL:
			Mail();
			break;
		case B_NODE_MONITOR:
			// Both watches send this code. A notice from the settings folder carries the name of
			// an entry, a mount notice does not.
			if (message->HasString("name"))
				SettingsNotice(message);
			else
				VolumeNotice(message);
			break;
		default:
			// F1 ends up here as well, as it sends the code of the "About" row.
			for (const DocuEntry& entry : DOCU_ENTRIES) {
				if (message->what == entry.code) {
					Help(entry.path);
					return;
				}
			}
			BWindow::MessageReceived(message);
			break;
	}
}

void CWin::SettingsNotice(BMessage* message)
{
	// An empty name stands for no particular file, so both stores are looked at. The checker page
	// hears of it only if the main store could be read again and some value differs; the
	// conversion page is told each time.
	const char* name = "";
	message->FindString("name", &name);
	const std::string entry = name;
	std::vector<std::string> changed;
	if ((entry.empty() || entry == PREFS_MAIN) && GPrefsMain->Refresh(&changed) == B_OK
		&& !changed.empty())
		mTabIllegal->SettingsChanged(changed);
	if (entry.empty() || entry == PREFS_CONV)
		mTabConversion->RulesChanged();
}

void CWin::VolumeNotice(BMessage* message)
{
	int32 opcode;
	if (message->FindInt32("opcode", &opcode) != B_OK)
		return;
	int32 device;
	// In a mount notice "device" is the volume that holds the mount point, so the new volume has
	// to be read from "new device".
	if (message->FindInt32(opcode == B_DEVICE_MOUNTED ? "new device" : "device", &device)
		!= B_OK)
		return;
	if (opcode == B_DEVICE_MOUNTED)
		mTabIllegal->AddVolume(device);
	else if (opcode == B_DEVICE_UNMOUNTED)
		mTabIllegal->RemVolume(device);
}

void CWin::SetMinimumSize()
{
	// The three tabs and a margin, or what the largest page needs in the
	// style and font of the day, whichever is more.
	float width = mTabView->TabFrame(2).right + 15 * BORDER;
	float height = 300;
	const BRect bounds = Bounds();
	// The pages were made with one frame, so the current one can stand for them all. What the
	// window needs around a page is the difference of the two: with a window 700 wide and a page
	// 660 wide, a page that needs 720 asks for a window of 760.
	const BRect page = CurrentTab()->Bounds();
	for (int32 i = 0; i < mTabView->CountTabs(); i++) {
		float pageWidth, pageHeight;
		static_cast<CTabBase*>(mTabView->ViewForTab(i))->GetMinimumSize(&pageWidth, &pageHeight);
		width = std::max(width, std::ceil(pageWidth + bounds.Width() - page.Width()));
		height = std::max(height, std::ceil(pageHeight + bounds.Height() - page.Height()));
	}
	SetSizeLimits(width, 99999, height, 99999);
}

void CWin::Help(const char* page)
{
	BString path(DOCU_FOLDER);
	path << "/" << page;
	BEntry entry;
	entry_ref ref;
	// The path is relative, and AppDir resolves it against the program's folder. A ref can be had
	// for a file that is not there, hence the separate test below.
	if (GApp == nullptr || GApp->AppDir(&entry, path.String()) != B_OK
		|| entry.GetRef(&ref) != B_OK)
		return;
	// A missing page opens nothing, rather than an error in the browser.
	if (!entry.Exists())
		return;
	if (be_roster->Launch(&ref) == B_OK)
		return;
	// No browser: the user learns where the page is, to open it some other way.
	BString text("No program to show the documentation was found.\n\nThe page is ");
	text << ref.Path();
	(new BAlert("", text.String(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT))->Go(nullptr);
}

void CWin::Mail()
{
	// The mail program gets the URL as if from a command line: the first argument holds the place
	// of the program name, and argc counts both.
	BMessage message(B_ARGV_RECEIVED);
	message.AddString("argv", "");
	message.AddString("argv", MailtoUrl(CApplication::ContactAddress().String()));
	message.AddInt32("argc", 2);
	if (be_roster->Launch("text/x-email", &message) != B_OK)
		be_roster->Launch("message/rfc822", &message);
}
