#pragma once
// The program's only window: the menu bar, the tab strip with the three pages
// over a tiled background, the registered type list they share, the mount
// notices, and the close sequence that stops the workers and saves everything.
#include "platform/support/BRect.h"
#include "settings/CSetting.h"
#include "tabs/CPageWindow.h"

class BBitmap;
class BList;
class BMenu;
class BMenuBar;
class BMenuItem;
class BMessage;
class BView;
class BVolumeRoster;
class CMediaTypeList;
class FolderWatch;
class CTabBase;
class CTabConversion;
class CTabIllegal;
class CTabRegistered;
class CTabView;

class CWin : public CPageWindow {
public:
	// The frame of a first start, in screen coordinates.
	static constexpr BRect DEFAULT_FRAME = CSetting::Of(PREFS_WIN_FRAME).mRect;

	CWin();
	~CWin() override;

	void MessageReceived(BMessage* message) override;
	// The close sequence; always true.
	bool QuitRequested() override;
	void MenusBeginning() override;
	// The enabling rule of a page command (MSG_COLLAPSE, MSG_EXPAND,
	// MSG_COPY_...) for the selected page; true for every other command.
	bool CommandEnabled(uint32 command);

	// Adds the page with its own tab to the strip and labels the tab.
	void AddTab(CTabBase* page, const char* label);
	// The page of the selected tab, or null.
	CTabBase* CurrentTab();
	void FillConvList(BList* from, BList* to) override;
	CMediaTypeList* MediaTypes() const override { return mMediaTypes; }

	void AddMenuBar(BView* parent);
	// Opens a page of the documentation folder (DOCU_FOLDER).
	void Help(const char* page);
	// Opens a new mail to the contact address.
	void Mail();

	// Stops the workers, hides the window and stores every page's settings,
	// the selected tab and the frame into the main store. Runs once: true
	// when it ran now, false when it had run before. Both ways of quitting go
	// through it.
	bool SaveAndStop();

	CTabView* TabView() const { return mTabView; }
	BMenuBar* MenuBar() const { return mMenuBar; }

private:
	void AddPages(BRect frame);
	// The size limits: no smaller than the three tabs need, nor than any
	// page needs to show every control whole.
	void SetMinimumSize();
	void TileBackground(BView* background);
	// The tab and the frame the settings hold.
	void RestoreTabAndFrame();
	void WatchVolumes();
	void VolumeNotice(BMessage* message);
	// Watches the settings folder, so that what another process writes there
	// is shown at once.
	void WatchSettings();
	void SettingsNotice(BMessage* message);

	BBitmap* mBackground = nullptr;
	BVolumeRoster* mVolumeRoster = nullptr;
	CMediaTypeList* mMediaTypes = nullptr;
	CTabView* mTabView = nullptr;
	CTabIllegal* mTabIllegal = nullptr;
	CTabRegistered* mTabRegistered = nullptr;
	CTabConversion* mTabConversion = nullptr;
	BMenuBar* mMenuBar = nullptr;
	BMenu* mCopyMenu = nullptr;
	BMenuItem* mCollapseItem = nullptr;
	BMenuItem* mExpandItem = nullptr;
	BMenuItem* mCopySelectedItem = nullptr;
	BMenuItem* mCopyDisplayedItem = nullptr;
	BMenuItem* mCopyAllItem = nullptr;
	bool mSaved = false;
	FolderWatch* mSettingsWatch = nullptr;
	// The tab and frame as the settings gave them.
	int32 mRestoredTab = 0;
	BRect mRestoredFrame;
};
