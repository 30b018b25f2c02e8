// Builds a window like the main window (background tile, menu bar, the tab
// strip with three pages, a busy bar and a filled outline list on the first
// page), renders it offscreen and writes it as a PNG.
#include <cstdio>
#include <memory>

#include "common/Constants.h"
#include "common/MessageCodes.h"
#include "platform/app/BApplication.h"
#include "platform/app/BMessage.h"
#include "platform/interface/BBitmap.h"
#include "platform/interface/BButton.h"
#include "platform/interface/BMenu.h"
#include "platform/interface/BMenuBar.h"
#include "platform/interface/BMenuItem.h"
#include "platform/interface/BOutlineListView.h"
#include "platform/interface/BScrollView.h"
#include "platform/interface/BStringItem.h"
#include "platform/interface/BTextView.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/ViewRender.h"
#include "platform/translation/BTranslationUtils.h"
#include "tabs/CBusyBar.h"
#include "tabs/CTab.h"
#include "tabs/CTabBase.h"
#include "tabs/CTabView.h"

namespace {

// Stands in for a real page: the overrides that act do nothing and the queries give constants, so
// no preferences, clipboard or scan is needed. The answers don't follow the list that
// FillFirstPage adds.
class DemoPage : public CTabBase {
public:
	DemoPage(BRect frame, BWindow* window, const char* name) : CTabBase(frame, window, name) {}
	void PutPrefs() override {}
	void ToClipboard(TCpyWhat) override {}
	bool ListIsEmpty() override { return false; }
	bool ListIsOutline() override { return true; }
	bool ListIsSelected() override { return false; }
};

// Lays the page out from its bottom right corner: button, bar to its left, status text left of the
// bar, list above. Each frame is derived from the one before, so the order of the steps matters.
void FillFirstPage(CTabBase* page)
{
	const BRect bounds = page->Bounds();
	auto* button = new BButton(BRect(0, 0, 10, 10), "", "Stop", new BMessage(MSG_CHECK),
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	// The 10 by 10 frame is a placeholder. The real size must be set before MoveTo, which
	// subtracts it from the page's corner.
	button->ResizeToPreferred();
	button->MoveTo(bounds.right - button->Bounds().Width() - 2, bounds.bottom - button->Bounds().Height() - 2);
	page->AddChild(button);
	// Four less than the button's height and placed 2 below its top, so the bar is centred on it:
	// a height of 24 gives 20, with 2 spare above and below.
	auto* bar = new CBusyBar(BRect(0, 0, 9, button->Bounds().Height() - 4), "",
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	bar->MoveTo(button->Frame().left - 10 - BORDER * 0.5f, button->Frame().top + 2);
	page->AddChild(bar);
	for (int i = 0; i < 3; i++)
		bar->SetState(true);

	BRect textFrame(2, button->Frame().top, bar->Frame().left - 4 * BORDER, button->Frame().bottom - 2);
	auto* status = new BTextView(textFrame, "", textFrame.OffsetToCopy(0, 0), B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
		B_WILL_DRAW);
	status->MakeEditable(false);
	status->MakeSelectable(false);
	status->SetWordWrap(false);
	status->SetText(" 12 illegal MIME types in 3,418 files");
	page->AddChild(new BScrollView("", status, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, 0, false, false));

	BRect listFrame = bounds.InsetByCopy(2, 2);
	// Both scroll bars of the scroll view lie outside the list's frame, so 14 is kept free at the
	// right and another 14 below, above the button.
	listFrame.right -= 14;
	listFrame.bottom = button->Frame().top - BORDER - 14 - 1;
	auto* list = new BOutlineListView(listFrame, "", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES);
	const char* groups[] = {"<file type missing>", "application/x-Bad Type", "text/X-Unregistered"};
	// Runs on across the groups, so the paths are numbered 1 to 9.
	int rows = 0;
	for (const char* group : groups) {
		auto* top = new BStringItem(group, 0, true);
		list->AddItem(top);
		for (int i = 0; i < 3; i++) {
			char path[80];
			snprintf(path, sizeof(path), "/home/user/Documents/file-%d.dat", ++rows);
			list->AddUnder(new BStringItem(path, 1), top);
		}
	}
	// The groups are open, so index 0 is the first heading, 1 to 3 are its files, and 2 is the
	// middle one.
	list->Select(2);
	page->AddChild(new BScrollView("", list, B_FOLLOW_ALL_SIDES, 0, true, true));
}

}

int main(int argc, char** argv)
{
	// Without an argument the picture goes into the current directory.
	const char* out = argc > 1 ? argv[1] : "render-demo.png";
	BApplication app("application/x-vnd.typewarden-render-demo");
	auto* window = new BWindow(BRect(30, 30, 530, 450), "Typewarden", B_TITLED_WINDOW, 0);
	window->Lock();
	auto* background = new BView(window->Bounds(), "", B_FOLLOW_ALL_SIDES, 0);
	// This colour remains visible if the tile can't be loaded.
	background->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	window->AddChild(background);

	auto* menuBar = new BMenuBar(background->Bounds(), "MenuBar");
	for (const char* name : {"File", "List", "Help"}) {
		auto* menu = new BMenu(name);
		menu->AddItem(new BMenuItem("Entry", new BMessage('none')));
		menuBar->AddItem(menu);
	}
	background->AddChild(menuBar);

	BRect stripFrame = window->Bounds().InsetByCopy(2 * BORDER, 2 * BORDER);
	// Replaces the inset top so the strip starts below the menu bar: with BORDER at 5 and the
	// bar's bottom at 19, 10 + 5 + 19 + 1 = 35.
	stripFrame.top = 2 * BORDER + BORDER + menuBar->Bounds().bottom + 1;
	auto* strip = new CTabView(stripFrame, "tab_view", B_WIDTH_FROM_LABEL, B_FOLLOW_ALL_SIDES);
	background->AddChild(strip);
	const BRect b = strip->Bounds();
	// In the strip's coordinates; the tab height comes off the bottom because the labels take that
	// much of the strip.
	const BRect pageFrame(b.left + BORDER, b.top + BORDER, b.right - BORDER - 3,
		b.bottom - BORDER - strip->TabHeight() - 3);
	const char* labels[] = {"Illegal MIME Types", "Registered MIME Types", "Auto-Conversion"};
	const char* names[] = {"TabIllegal", "TabRegistered", "TabConversion"};
	for (int i = 0; i < 3; i++) {
		auto* page = new DemoPage(pageFrame, window, names[i]);
		strip->AddTab(page, page->Tab());
		page->SetLabel(labels[i]);
		if (i == 0)
			FillFirstPage(page);
	}

	// Held until main returns, so the raw pointers given to both views outlast the rendering and
	// the window's end. A missing tile is reported but doesn't stop the demo.
	std::unique_ptr<BBitmap> tile(BTranslationUtils::GetBitmap("ImgBackground"));
	if (tile == nullptr)
		fprintf(stderr, "render-demo: no \"ImgBackground\" among the resources; plain panel colour\n");
	else {
		background->SetViewBitmap(tile.get(), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_TILE_BITMAP);
		// Shifted back by the strip's own position so the pattern runs on without a seam: for a
		// strip at (10, 35) the tile starts at (-10, -35), putting its pixel (10, 35) at the
		// strip's origin.
		strip->SetViewBitmap(tile.get(), tile->Bounds(),
			tile->Bounds().OffsetByCopy(-strip->Frame().left, -strip->Frame().top));
	}
	window->Unlock();
	window->Show();

	std::unique_ptr<BBitmap> picture(render_window(window));
	// Kept until the window is gone, then turned into the exit code: 0 only if the PNG was
	// written.
	const status_t written = save_bitmap_png(picture.get(), out);
	if (written == B_OK)
		printf("%s\n", out);
	else
		fprintf(stderr, "render-demo: cannot write %s\n", out);
	window->Lock();
	window->Quit();
	window->Unlock();
	return written == B_OK ? 0 : 1;
}
