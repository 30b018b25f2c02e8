// The tree watcher on real loop-mounted ext4, with real writer processes, by
// both mechanisms: fanotify as root, inotify on a thread that has given up
// CAP_SYS_ADMIN (the rights are a thread's own, so the watcher's thread alone
// runs as a user without it would).
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/storage/TreeWatcher.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/LoopMount.h"

namespace {

void GiveUpSysAdmin()
{
	__user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
	__user_cap_data_struct caps[2] = {};
	ASSERT_EQ(syscall(SYS_capget, &header, caps), 0);
	caps[0].effective &= ~(1u << CAP_SYS_ADMIN);
	caps[0].permitted &= ~(1u << CAP_SYS_ADMIN);
	ASSERT_EQ(syscall(SYS_capset, &header, caps), 0);
}

bool Shell(const std::string& script)
{
	return ChildProcess::RunQuietly({"sh", "-c", script}, 120000);
}

// A watcher on a thread of its own that counts what it hands on. A test may
// hold the thread inside one call (Hold), as a busy or stopped guard would be.
class Watching : public TreeWatcher::Listener {
public:
	Watching(bool inotify, const std::vector<std::string>& trees)
		: mWatcher(this)
	{
		for (const std::string& tree : trees)
			mWatcher.AddTree(tree.c_str());
		mThread = std::thread([this, inotify] {
			if (inotify)
				GiveUpSysAdmin();
			std::string error;
			status_t started = mWatcher.Start(&error);
			{
				std::lock_guard<std::mutex> guard(mLock);
				mStarted = started;
				mError = error;
				mState = started == B_OK ? RUNNING : ENDED;
			}
			mChanged.notify_all();
			if (started != B_OK)
				return;
			error.clear();
			status_t ran = mWatcher.Run(&error);
			std::lock_guard<std::mutex> guard(mLock);
			mRan = ran;
			mError = error;
			mState = ENDED;
			mChanged.notify_all();
		});
		std::unique_lock<std::mutex> lock(mLock);
		mChanged.wait(lock, [this] { return mState != STARTING; });
	}
	~Watching()
	{
		Release();
		mWatcher.Stop();
		mThread.join();
	}

	bool Changed(const char* path) override
	{
		std::unique_lock<std::mutex> lock(mLock);
		mCounts[path]++;
		mChanged.notify_all();
		if (mHold == path) {
			mHeld = true;
			mChanged.notify_all();
			mChanged.wait(lock, [this] { return !mHeld; });
		}
		return mOwnWrite && mOwnWrite(path);
	}
	void Overflowed(const char*) override
	{
		std::lock_guard<std::mutex> guard(mLock);
		mOverflows++;
	}

	status_t Started() const { return mStarted; }
	TreeWatcher::TMechanism Mechanism() const { return mWatcher.Mechanism(); }
	std::string Error()
	{
		std::lock_guard<std::mutex> guard(mLock);
		return mError;
	}
	int Count(const std::string& path)
	{
		std::lock_guard<std::mutex> guard(mLock);
		auto found = mCounts.find(path);
		return found == mCounts.end() ? 0 : found->second;
	}
	int Overflows()
	{
		std::lock_guard<std::mutex> guard(mLock);
		return mOverflows;
	}
	// Waits (up to a minute, for a loaded machine) until the path was handed on.
	bool WaitFor(const std::string& path)
	{
		std::unique_lock<std::mutex> lock(mLock);
		return mChanged.wait_for(lock, std::chrono::minutes(1), [&] { return mCounts.count(path); });
	}
	bool WaitForEnd()
	{
		std::unique_lock<std::mutex> lock(mLock);
		return mChanged.wait_for(lock, std::chrono::minutes(1), [&] { return mState == ENDED; });
	}
	status_t Ran() const { return mRan; }

	// The watcher's thread stays inside the call for path until Release.
	void Hold(const std::string& path)
	{
		std::lock_guard<std::mutex> guard(mLock);
		mHold = path;
	}
	bool WaitUntilHeld()
	{
		std::unique_lock<std::mutex> lock(mLock);
		return mChanged.wait_for(lock, std::chrono::minutes(1), [&] { return mHeld; });
	}
	void Release()
	{
		std::lock_guard<std::mutex> guard(mLock);
		mHold.clear();
		mHeld = false;
		mChanged.notify_all();
	}
	// What the listener does to a file it is told of; true: it wrote.
	void OnChange(std::function<bool(const char*)> write)
	{
		std::lock_guard<std::mutex> guard(mLock);
		mOwnWrite = std::move(write);
	}

private:
	enum { STARTING, RUNNING, ENDED } mState = STARTING;
	TreeWatcher mWatcher;
	std::mutex mLock;
	std::condition_variable mChanged;
	std::map<std::string, int> mCounts;
	int mOverflows = 0;
	status_t mStarted = B_ERROR;
	status_t mRan = B_ERROR;
	std::string mError;
	std::string mHold;
	bool mHeld = false;
	std::function<bool(const char*)> mOwnWrite;
	std::thread mThread;
};

struct Mechanism {
	const char* name;
	bool inotify;
};

class TreeWatcherTest : public ::testing::TestWithParam<Mechanism> {
protected:
	void SetUp() override
	{
		if (geteuid() != 0)
			GTEST_SKIP() << "real mounts need root: run the tests as root to watch trees";
		mMount.reset(new Mount(mDir, "volume", "watched", "ext4", nullptr, "32M"));
		ASSERT_TRUE(mMount->Mounted());
		mTree = mMount->Point() + "/tree";
		mOutside = mMount->Point() + "/outside";
		ASSERT_TRUE(Shell("mkdir -p '" + mTree + "' '" + mOutside + "'"));
	}

	std::unique_ptr<Watching> Watch()
	{
		auto watching = std::make_unique<Watching>(GetParam().inotify,
			std::vector<std::string>{mTree});
		EXPECT_EQ(watching->Started(), B_OK) << watching->Error();
		EXPECT_EQ(watching->Mechanism(), GetParam().inotify ? TreeWatcher::MECHANISM_INOTIFY
			: TreeWatcher::MECHANISM_FANOTIFY);
		return watching;
	}

	QTemporaryDir mDir;
	std::unique_ptr<Mount> mMount;
	std::string mTree;
	std::string mOutside;
};

TEST_P(TreeWatcherTest, HandsOnWhatIsWrittenRetypedOrMovedInAndNothingOutside)
{
	ASSERT_TRUE(Shell("cd '" + mTree + "' && echo old > retyped && echo old > renamed"
		" && echo kept > '" + mOutside + "/moved'"));
	auto watching = Watch();
	ASSERT_TRUE(Shell("cd '" + mTree + "' && echo new > written"
		" && setfattr -n user.mime_type -v text/plain retyped && mv renamed renamed.txt"
		" && mv '" + mOutside + "/moved' moved && echo elsewhere > '" + mOutside + "/other'"
		" && mkfifo pipe && ln -s written link && ln moved linked && echo end > marker"));
	for (const char* name : {"written", "retyped", "renamed.txt", "moved", "linked", "marker"})
		EXPECT_TRUE(watching->WaitFor(mTree + "/" + name)) << name;
	// The events come in order, so what came before the marker is all there is.
	EXPECT_EQ(watching->Count(mOutside + "/other"), 0);
	EXPECT_EQ(watching->Count(mTree + "/pipe"), 0);
	EXPECT_EQ(watching->Count(mTree + "/link"), 0);
}

TEST_P(TreeWatcherTest, FoldersMadeOrMovedInAreWatchedAtOnceAndMovedOutOnesLetGo)
{
	ASSERT_TRUE(Shell("mkdir -p '" + mOutside + "/incoming/deeper' && echo a > '" + mOutside
		+ "/incoming/one' && echo b > '" + mOutside + "/incoming/deeper/two'"));
	auto watching = Watch();
	// A file made right after its folders: nothing between mkdir and the write.
	std::string script = "cd '" + mTree + "'";
	for (int i = 0; i < 20; i++) {
		const std::string deep = std::string("d").append(std::to_string(i)).append("/a/b/c/d/e/f");
		script += " && mkdir -p " + deep + " && echo x > " + deep + "/file";
	}
	ASSERT_TRUE(Shell(script));
	for (int i = 0; i < 20; i++)
		EXPECT_TRUE(watching->WaitFor(mTree + "/d" + std::to_string(i) + "/a/b/c/d/e/f/file"));

	ASSERT_TRUE(Shell("mv '" + mOutside + "/incoming' '" + mTree + "/incoming'"));
	EXPECT_TRUE(watching->WaitFor(mTree + "/incoming/one"));
	EXPECT_TRUE(watching->WaitFor(mTree + "/incoming/deeper/two"));
	ASSERT_TRUE(Shell("echo c > '" + mTree + "/incoming/deeper/three'"));
	EXPECT_TRUE(watching->WaitFor(mTree + "/incoming/deeper/three"));

	ASSERT_TRUE(Shell("mv '" + mTree + "/incoming' '" + mOutside + "/gone' && echo d > '"
		+ mOutside + "/gone/deeper/four' && echo e > '" + mTree + "/marker'"));
	EXPECT_TRUE(watching->WaitFor(mTree + "/marker"));
	EXPECT_EQ(watching->Count(mTree + "/incoming/deeper/four"), 0);
	EXPECT_EQ(watching->Count(mOutside + "/gone/deeper/four"), 0);
}

TEST_P(TreeWatcherTest, EventsOfOneFileComeOnceAtOnceAndOnceMoreAfterTheWindow)
{
	auto watching = Watch();
	const std::string file = mTree + "/busy";
	watching->Hold(file);
	ASSERT_TRUE(Shell("echo 0 > '" + file + "'"));
	ASSERT_TRUE(watching->WaitUntilHeld());
	// Twenty writes and retypes queue up while the watcher is held in the first call.
	ASSERT_TRUE(Shell("cd '" + mTree + "' && for i in $(seq 20); do echo $i > busy;"
		" setfattr -n user.mime_type -v text/x-$i busy; done"));
	watching->Release();
	ASSERT_TRUE(Shell("sleep 0.3; echo end > '" + mTree + "/marker'"));
	EXPECT_TRUE(watching->WaitFor(mTree + "/marker"));
	EXPECT_EQ(watching->Count(file), 2);
}

TEST_P(TreeWatcherTest, TheListenersOwnWritesDoNotComeBack)
{
	auto watching = Watch();
	watching->OnChange([](const char* path) {
		return setxattr(path, "user.mime_type", "text/plain", 10, 0) == 0;
	});
	const std::string file = mTree + "/converted";
	ASSERT_TRUE(Shell("echo x > '" + file + "'"));
	EXPECT_TRUE(watching->WaitFor(file));
	// Past the coalescing window, where a change would have come again.
	ASSERT_TRUE(Shell("sleep 0.3; echo end > '" + mTree + "/marker'"));
	EXPECT_TRUE(watching->WaitFor(mTree + "/marker"));
	EXPECT_EQ(watching->Count(file), 1);
}

TEST_P(TreeWatcherTest, ALostQueueHandsOnEveryFileOfTheTreeAgain)
{
	ASSERT_TRUE(Shell("mkdir '" + mTree + "/many'"));
	auto watching = Watch();
	watching->Hold(mTree + "/first");
	ASSERT_TRUE(Shell("echo 0 > '" + mTree + "/first'"));
	ASSERT_TRUE(watching->WaitUntilHeld());
	// More events than the kernel queues (16384) while the watcher is held,
	// then a folder whose making is lost with them.
	ASSERT_TRUE(Shell("cd '" + mTree + "/many' && for i in $(seq 20000); do : > f$i; done"
		" && mkdir sub"));
	watching->Release();
	for (int i = 1; i <= 20000; i += 1999)
		EXPECT_TRUE(watching->WaitFor(mTree + "/many/f" + std::to_string(i))) << i;
	EXPECT_TRUE(watching->WaitFor(mTree + "/many/f20000"));
	EXPECT_GE(watching->Overflows(), 1);
	// It is watched from now on.
	ASSERT_TRUE(Shell("echo late > '" + mTree + "/many/sub/late'"));
	EXPECT_TRUE(watching->WaitFor(mTree + "/many/sub/late"));
}

TEST_P(TreeWatcherTest, ALazyUnmountEndsTheRunAndSaysWhich)
{
	auto watching = Watch();
	ASSERT_EQ(umount2(mMount->Point().c_str(), MNT_DETACH), 0);
	ASSERT_TRUE(watching->WaitForEnd());
	EXPECT_NE(watching->Ran(), B_OK);
	EXPECT_NE(watching->Error().find("unmounted"), std::string::npos) << watching->Error();
	EXPECT_NE(watching->Error().find(mTree), std::string::npos) << watching->Error();
}

INSTANTIATE_TEST_SUITE_P(BothMechanisms, TreeWatcherTest,
	::testing::Values(Mechanism{"fanotify", false}, Mechanism{"inotify", true}),
	[](const ::testing::TestParamInfo<Mechanism>& info) { return info.param.name; });

}
