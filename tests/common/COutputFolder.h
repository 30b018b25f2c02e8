#pragma once
// The folder an update test writes its list into: a fresh one per test inside
// the suite's folder, holding an older list beforehand, so that a test sees
// whether a run replaced that list or kept it.
#include <QDir>
#include <string>

#include "tests/common/TempFolder.h"

// Older than any list a server of the tests delivers.
inline const char* const OLD_LIST = "### text|2000-08-14\nplain|1999-07-30\n";

class COutputFolder {
public:
	// Makes the next "out-N" folder in the suite's folder, with the old list.
	void MakeIn(const TempFolder& suite)
	{
		mSuite = &suite;
		mLeaf = "out-" + std::to_string(sMade++);
		QDir().mkpath(QString::fromStdString(Path()));
		PutOldList();
	}

	std::string Path() const { return *mSuite / mLeaf; }

	// Puts the old list back, as it was before any run.
	void PutOldList() const { mSuite->Write(mLeaf + "/mimetypes", OLD_LIST); }

	std::string Stored(const char* name = "mimetypes") const
	{
		return mSuite->Read(Path() + "/" + name);
	}

private:
	// Counts over the whole test program, so no two tests share a folder.
	static inline int sMade = 0;
	const TempFolder* mSuite = nullptr;
	std::string mLeaf;
};
