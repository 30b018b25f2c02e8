// The settings store under SIGKILL at random moments of its writes: the file
// is always a whole old or new store, never missing once written; a damaged
// file is kept aside; no temporary file outlives the next write.
#include <gtest/gtest.h>

#include <QDir>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "common/Constants.h"
#include "platform/app/BMessage.h"
#include "platform/storage/ReplaceFile.h"
#include "settings/CPrefs.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/TempFolder.h"

namespace {

constexpr int32 KILLS = 200;
constexpr const char* DAMAGED = "damaged settings";

std::vector<std::string> Entries(const std::string& folder)
{
	std::vector<std::string> names;
	for (const QString& name : QDir(QString::fromStdString(folder))
			.entryList(QDir::Files | QDir::Hidden))
		names.push_back(name.toStdString());
	return names;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
	return text.compare(0, prefix.size(), prefix) == 0;
}

// The count of a whole store, or -1 for anything else.
int32 WholeStoreCount(const std::string& bytes)
{
	BMessage store;
	if (store.Unflatten(bytes.data(), static_cast<ssize_t>(bytes.size())) != B_OK)
		return -1;
	const int32 count = store.GetInt32("n", -1);
	const char* filler = nullptr;
	if (count < 0 || store.FindString("filler", &filler) != B_OK
		|| std::string(filler) != std::string(static_cast<size_t>(count % 4096), 'f'))
		return -1;
	return count;
}

}  // namespace

TEST(SettingsKill, EveryKillLeavesAWholeStoreAndNoLeftovers)
{
	TempFolder temp;
	const std::string folder = temp.Config() + "/" + PREFS_FOLDER;
	const std::string file = folder + "/" + PREFS_MAIN;
	QDir().mkpath(QString::fromStdString(folder));
	{
		CPrefs first(PREFS_MAIN, PREFS_FOLDER);
		first.Put("n", int32(0));
		first.AddString("filler", "");
		ASSERT_EQ(first.Put(), 0);
	}
	std::mt19937 random(14);
	std::uniform_int_distribution<int> delay(0, 12000);
	int32 damagedWritten = 0;
	int32 damagedSeen = 0;
	int32 newStores = 0;
	int32 tempsLeft = 0;
	int32 lastCount = 0;
	for (int32 kill = 0; kill < KILLS; kill++) {
		// Now and then the file is damaged before the writer starts.
		const bool damage = kill % 10 == 5;
		if (damage) {
			temp.Write("config/" + std::string(PREFS_FOLDER) + "/" + PREFS_MAIN, DAMAGED);
			damagedWritten++;
		}
		ChildProcess writer;
		ASSERT_TRUE(writer.Start(TW_PREFS_WRITER, {std::to_string(kill * 100000 + 1)}));
		ASSERT_EQ(writer.FirstLine(30000), "r");
		std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
		writer.Kill();

		const std::string bytes = temp.Read(file);
		ASSERT_FALSE(bytes.empty()) << "no settings after kill " << kill;
		const int32 count = WholeStoreCount(bytes);
		if (count < 0) {
			EXPECT_EQ(bytes, DAMAGED) << "a torn store after kill " << kill;
			damagedSeen++;
		} else if (count != lastCount) {
			newStores++;
		}
		lastCount = count;
		int32 temps = 0;
		int32 kept = 0;
		for (const std::string& name : Entries(folder)) {
			if (StartsWith(name, std::string(".").append(PREFS_MAIN).append(".tmp.")))
				temps++;
			else if (StartsWith(name, std::string(PREFS_MAIN) + ".broken")) {
				kept++;
				EXPECT_EQ(temp.Read(folder + "/" + name), DAMAGED) << name;
			} else if (name != std::string(PREFS_MAIN) + ".lock") {
				EXPECT_EQ(name, PREFS_MAIN);
			}
		}
		// Only the last writer's can be left; the next write removes it.
		EXPECT_LE(temps, 1) << "after kill " << kill;
		EXPECT_LE(kept, ReplaceFile::KEPT_ASIDE);
		tempsLeft += temps;
	}
	printf("[ figure   ] %d kills: %d found a new store, %d the damaged file still in place "
		"(of %d damaged), %d left a temporary file for the next write to remove\n",
		KILLS, newStores, damagedSeen, damagedWritten, tempsLeft);
}
