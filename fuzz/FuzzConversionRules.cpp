// The conversion rules file through the real page: whatever the file holds,
// the page builds, and the rules it then stores read back as the same rules.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QEvent>

#include "common/Constants.h"
#include "conversion/CConvItem.h"
#include "conversion/CConvList.h"
#include "conversion/CTabConversion.h"
#include "platform/app/BApplication.h"
#include "registry/CMediaTypeList.h"
#include "tabs/CPageWindow.h"
#include "tests/common/CTabConversionProbe.h"

namespace {

class CFuzzWindow : public CPageWindow {
public:
	CFuzzWindow() : CPageWindow(BRect(0, 0, 499, 399), "fuzz", B_TITLED_WINDOW, 0)
	{
		mTypes.LoadRegisteredTypes();
	}
	CMediaTypeList* MediaTypes() const override { return &mTypes; }
	void FillConvList(BList*, BList*) override {}

private:
	mutable CMediaTypeList mTypes;
};

std::string gRulesFile;
CFuzzWindow* gWindow = nullptr;

typedef std::vector<std::pair<std::string, std::string>> TRules;

// The rules a page builds from the file.
TRules RulesOfANewPage(bool store)
{
	CTabConversion* page = new CTabConversion(BRect(0, 0, 499, 399), gWindow);
	gWindow->AddChild(page);
	TRules rules;
	for (int32 index = 0; CConvItem* rule = CTabConversionProbe::List(page)->ItemAt(index); index++)
		rules.emplace_back(rule->Type1(), rule->Type2());
	if (store)
		page->PutPrefs();
	gWindow->RemoveChild(page);
	delete page;
	// The page's widgets go by deleteLater, which only the event loop carries
	// out; without this every input's widgets stay until the run ends.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	return rules;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	std::string home = std::filesystem::temp_directory_path() / "tw-fuzz-rules-XXXXXX";
	home = mkdtemp(home.data());
	setenv("HOME", home.c_str(), 1);
	setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
	setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	std::filesystem::create_directories(home + "/config/" + PREFS_FOLDER);
	gRulesFile = home + "/config/" + PREFS_FOLDER + "/" + PREFS_CONV;
	new BApplication("application/x-vnd.typewarden-fuzz");
	gWindow = new CFuzzWindow;
	gWindow->Lock();
	// Qt fills its caches on the first page; made here, they are no leak of
	// the first input.
	RulesOfANewPage(false);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::filesystem::remove_all(std::filesystem::path(gRulesFile).parent_path());
	std::filesystem::create_directories(std::filesystem::path(gRulesFile).parent_path());
	std::ofstream(gRulesFile, std::ios::binary).write(reinterpret_cast<const char*>(data),
		static_cast<std::streamsize>(size));
	const TRules first = RulesOfANewPage(true);
	if (RulesOfANewPage(false) != first)
		abort();
	return 0;
}
