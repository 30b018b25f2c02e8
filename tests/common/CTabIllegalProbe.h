#pragma once
// The tests' and the benchmarks' way into the checker page (its friend): its
// controls, and its run over a folder of their own instead of the ticked
// volumes, with the options of its boxes and rules of their own. The run goes
// as the button's does, on the run's threads, its rows filed on this thread
// (the window's) through the window's queue.
#include <QCoreApplication>
#include <QEventLoop>
#include <string>
#include <utility>
#include <vector>

#include "checker/CTabIllegal.h"
#include "findings/CListView.h"
#include "platform/app/GuiQueue.h"
#include "platform/storage/BEntry.h"

class CTabIllegalProbe {
public:
	typedef std::vector<std::pair<std::string, std::string>> TRules;

	static CListView* List(const CTabIllegal* page) { return page->mList; }
	static BButton* Button(const CTabIllegal* page) { return page->mButton; }
	static BTextView* InfoView(const CTabIllegal* page) { return page->mInfoView; }
	static BCheckBox* Option(const CTabIllegal* page, CTabIllegal::TOption which)
	{
		return page->Options()[which];
	}
	static BScrollView* VolumeScroll(const CTabIllegal* page) { return page->mVolumeScroll; }
	static const BList* VolumeList(const CTabIllegal* page) { return &page->mVolumeList; }

	// The counters of the last run (0 before the first).
	static int32 Folders(const CTabIllegal* page) { return Count(page, &CScan::Folders); }
	static int32 Files(const CTabIllegal* page) { return Count(page, &CScan::Files); }
	static int32 Identified(const CTabIllegal* page) { return Count(page, &CScan::Identified); }
	static int32 Findings(const CTabIllegal* page) { return Count(page, &CScan::Findings); }
	static int32 Converted(const CTabIllegal* page) { return Count(page, &CScan::Converted); }

	// Starts the page's run over the folder with the rules (the conversion
	// page's when null) and this many threads.
	static bool Start(CTabIllegal* page, const std::string& folder, int threads,
		const TRules* rules = nullptr)
	{
		CScanOptions options = page->RunOptions();
		options.threads = threads;
		std::vector<BEntry> folders{BEntry(folder.c_str())};
		auto next = std::make_shared<size_t>(0);
		return page->StartRun("Search", options,
			[folders, next](BEntry* entry) {
				if (*next >= folders.size())
					return false;
				*entry = folders[(*next)++];
				return true;
			},
			rules != nullptr ? *rules : page->WindowRules());
	}
	// Every finding of the run is in the list.
	static bool Filed(const CTabIllegal* page) { return page->mAllFiled; }
	// Stops the run and files what it found.
	static void Stop(CTabIllegal* page) { page->StopWork(); }

	// The whole run over the folder, this thread handling the window's
	// events meanwhile; the list is emptied first.
	static void Check(CTabIllegal* page, const std::string& folder,
		const TRules* rules = nullptr, int threads = 1)
	{
		page->mList->Empty();
		if (Start(page, folder, threads, rules)) {
			while (!Filed(page)) {
				gui_queue::drain();
				QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
			}
		}
		Stop(page);
	}

private:
	static int32 Count(const CTabIllegal* page, int32 (CScan::*counter)() const)
	{
		return page->mRun != nullptr ? (page->mRun->Scan().*counter)() : 0;
	}
};
