// A rebuild of the registered type list while other threads check types: every
// check sees the old list or the new one, never a half-built one.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "registry/CMediaTypeList.h"

namespace {

// Two lists that give opposite answers for two types: a half-built or torn
// list would answer both the same way.
const char LIST_A[] = "### text|1\0plain|1\0### image|1\0png|1\0";
const char LIST_B[] = "### text|2\0html|2\0### image|2\0gif|2\0";

}

TEST(RegistryThreads, RebuildWhileChecking)
{
	CMediaTypeList list;
	list.LoadPreset(LIST_A, sizeof(LIST_A) - 1);
	std::atomic<bool> go{true};
	std::atomic<int> torn{0};
	std::atomic<long> checks{0};
	std::vector<std::thread> readers;
	for (int i = 0; i < 3; i++) {
		readers.emplace_back([&] {
			while (go) {
				const int plain = list.IsInvalid("text/plain", false);
				const int html = list.IsInvalid("TEXT/HTML", false);
				// Results from one list each: 0 in one of them, 1 in the other.
				if ((plain != 0 && plain != 1) || (html != 0 && html != 1))
					torn++;
				if (list.IsInvalid("image", false) != 0 || list.IsInvalid("foo/bar", false) != 3)
					torn++;
				checks++;
			}
		});
	}
	for (int round = 0; round < 400; round++) {
		if (round % 2 == 0)
			list.LoadPreset(LIST_B, sizeof(LIST_B) - 1);
		else
			list.LoadPreset(LIST_A, sizeof(LIST_A) - 1);
	}
	// Let the readers see the last list at least once.
	const long seen = checks;
	while (checks < seen + 3)
		std::this_thread::yield();
	go = false;
	for (std::thread& reader : readers)
		reader.join();
	EXPECT_EQ(torn, 0);
	// The last round loaded the first list.
	EXPECT_EQ(list.IsInvalid("text/plain", false), 0);
	EXPECT_EQ(list.IsInvalid("text/html", false), 1);
}
