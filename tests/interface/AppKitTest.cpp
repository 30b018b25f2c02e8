// The message loops and their lock, messengers, the clipboard, the roster's
// launches and the single launch of an application.
#include <gtest/gtest.h>

#include <QWidget>
#include <sys/xattr.h>
#include <unistd.h>

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/BClipboard.h"
#include "platform/app/BLooper.h"
#include "platform/app/BMessage.h"
#include "platform/app/BMessenger.h"
#include "platform/app/BRoster.h"
#include "platform/app/GuiQueue.h"
#include "platform/interface/BTextControl.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/TypeEditorWindow.h"
#include "platform/kernel/OS.h"
#include "platform/support/TypeConstants.h"
#include "tests/common/TestApp.h"
#include "tests/interface/UrlCatcher.h"
#include "tests/common/ChildProcess.h"

namespace {

// A looper that logs what it is sent. The fields are set while messages are delivered and are read
// by a test once run_until() has seen the expected number of them.
class Recorder : public BLooper {
public:
	Recorder() : BLooper("recorder") {}
	void MessageReceived(BMessage* message) override
	{
		// Stays -1 for a message without the fields, such as the 'ping' of the messenger test,
		// where just the number of messages counts.
		int32 from = -1, index = -1;
		message->FindInt32("from", &from);
		message->FindInt32("index", &index);
		received.push_back({from, index});
		// ANDed with its old value, so a single delivery without the lock leaves it false for
		// good. The next field is overwritten each time instead and tells of the last message.
		lockedWhileDelivered = lockedWhileDelivered && IsLocked();
		current = CurrentMessage() == message;
	}
	std::vector<std::pair<int32, int32>> received;
	bool lockedWhileDelivered = true;
	bool current = false;
};

TEST(Looper, MessagesFromManyThreadsArriveLockedAndInTheirOrder)
{
	test_app();
	Recorder* looper = new Recorder;
	// 4 senders with 200 messages each, so the test waits for 800 entries.
	constexpr int THREADS = 4, EACH = 200;
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++)
		threads.emplace_back([looper, t] {
			for (int i = 0; i < EACH; i++) {
				BMessage message('test');
				message.AddInt32("from", t);
				message.AddInt32("index", i);
				looper->PostMessage(&message);
			}
		});
	for (std::thread& thread : threads)
		thread.join();
	ASSERT_TRUE(run_until([&] { return looper->received.size() == THREADS * EACH; }));
	// The index expected next from each sender. Senders may interleave freely, but each one's own
	// messages must keep their order: (0,0), (2,0), (0,1) passes, while (0,1) before (0,0) fails.
	std::vector<int32> next(THREADS, 0);
	for (auto [from, index] : looper->received)
		EXPECT_EQ(index, next[from]++);
	EXPECT_TRUE(looper->lockedWhileDelivered);
	EXPECT_TRUE(looper->current);
	// Quit() is called with the lock held and Unlock() still follows it, so the looper has to
	// outlive the call. The short run afterwards gives the loop time to finish the quitting before
	// the next test.
	looper->Lock();
	looper->Quit();
	looper->Unlock();
	run_for(20);
}

TEST(Looper, TheLockIsRecursiveAndTimedAttemptsGiveUp)
{
	test_app();
	BLooper* looper = new BLooper("lock");
	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(looper->CountLocks(), 2);
	status_t other = B_OK;
	// The attempt needs a thread of its own, because the lock is recursive and the owner would
	// simply get it a third time. The 20000 are microseconds, and join() makes the result ready to
	// read.
	std::thread([&] { other = looper->LockWithTimeout(20000); }).join();
	EXPECT_EQ(other, B_TIMED_OUT);
	// One Unlock() for each Lock(). After just one of them the count would be 1 and the second
	// attempt would time out like the first.
	looper->Unlock();
	looper->Unlock();
	std::thread([&] {
		// This time the lock is free. It must be given back before the thread ends, or the Lock()
		// below would wait for an owner that is gone.
		other = looper->LockWithTimeout(20000);
		if (other == B_OK)
			looper->Unlock();
	}).join();
	EXPECT_EQ(other, B_OK);
	looper->Lock();
	looper->Quit();
	looper->Unlock();
	run_for(20);
}

namespace {

// The state letter of a thread of this process ('R' running, 'S' asleep...).
char ThreadState(pid_t thread)
{
	FILE* file = std::fopen(("/proc/self/task/" + std::to_string(thread) + "/stat").c_str(), "r");
	if (file == nullptr)
		return '?';
	char line[512] = {};
	// One byte less than the buffer, which starts out zeroed, so the text stays terminated for
	// strrchr().
	const size_t got = std::fread(line, 1, sizeof(line) - 1, file);
	std::fclose(file);
	// "tid (name) S ...": the name may hold spaces and parentheses.
	const char* close = std::strrchr(line, ')');
	// What follows the name holds no parenthesis, so the last one ends the name: "12 (a) b) S 1"
	// gives 'S'. An empty read or an odd format gives '?', which the caller takes as not asleep
	// yet.
	return got > 0 && close != nullptr && close[1] == ' ' ? close[2] : '?';
}

}  // namespace

// Workers that take turns at a window's lock must not keep the GUI thread,
// which draws and takes input, waiting behind every one of them.
TEST(Looper, TheGuiThreadIsLetInBeforeTheOtherThreadsThatWait)
{
	test_app();
	BLooper* looper = new BLooper("turns");
	// Guards the list apart from the looper's lock, so the record stays intact even if that lock
	// should let two threads in at once.
	std::mutex orderLock;
	std::vector<char> order;
	auto note = [&](char who) {
		std::lock_guard<std::mutex> guard(orderLock);
		order.push_back(who);
	};
	std::atomic<bool> held{false}, guiWaits{false};
	// Taken here, on the GUI thread. Inside the holder's lambda gettid() would name the holder.
	const pid_t gui = gettid();
	std::thread holder([&] {
		looper->Lock();
		held = true;
		// The holder keeps the lock until the GUI thread is about to ask for it. That flag is
		// raised after the GUI thread's own 50 ms sleep, so the 'S' looked for next is not that
		// sleep.
		while (!guiWaits)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		// Until the GUI thread sleeps, waiting inside the lock (a busy machine
		// may keep it from getting there for a while).
		for (int tries = 0; tries < 2000 && ThreadState(gui) != 'S'; tries++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		// A margin after the state was seen. The loop above gives up after 2000 tries, so a state
		// that never reads 'S' delays the test but cannot hang it.
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		looper->Unlock();
	});
	// The workers must find the lock taken. Started earlier, one could get it first and put a 'w'
	// at the front.
	while (!held)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	std::vector<std::thread> workers;
	for (int i = 0; i < 4; i++)
		workers.emplace_back([&] {
			for (int turn = 0; turn < 50; turn++) {
				looper->Lock();
				// Noted with the looper's lock held, so the list shows the order in which threads
				// were let in.
				note('w');
				looper->Unlock();
			}
		});
	// Time for the four workers to queue up, so that the GUI thread comes last and would be served
	// last in a plain first-come order.
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	guiWaits = true;
	ASSERT_TRUE(looper->Lock());
	note('g');
	looper->Unlock();
	holder.join();
	for (std::thread& worker : workers)
		worker.join();
	// 4 workers with 50 turns each and one turn of the GUI thread make 201. The GUI thread's entry
	// must be the first of them, although the workers asked earlier.
	ASSERT_EQ(order.size(), 201u);
	EXPECT_EQ(order.front(), 'g');
	looper->Lock();
	looper->Quit();
	looper->Unlock();
	run_for(20);
}

TEST(Looper, AMessengerToALooperThatQuitFailsCalmly)
{
	test_app();
	Recorder* looper = new Recorder;
	// Made while the looper lives and kept past its end. Both its validity and its sending must
	// then report the loss without touching the dead looper.
	BMessenger messenger(looper);
	EXPECT_TRUE(messenger.IsValid());
	EXPECT_EQ(messenger.SendMessage('ping'), B_OK);
	ASSERT_TRUE(run_until([&] { return looper->received.size() == 1; }));
	looper->Lock();
	looper->Quit();
	looper->Unlock();
	run_for(20);
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_NE(messenger.SendMessage('ping'), B_OK);
}

TEST(Application, AppInfoNamesTheRunningExecutableAndMessengersFindTheApplication)
{
	app_info info;
	ASSERT_EQ(test_app()->GetAppInfo(&info), B_OK);
	EXPECT_EQ(QString::fromUtf8(info.ref.Path()), QCoreApplication::applicationFilePath());
	EXPECT_STREQ(info.signature, "application/x-vnd.typewarden-gui-test");
	status_t status;
	// The -1 stands for any team, so the application is found by its signature alone.
	BMessenger messenger("application/x-vnd.typewarden-gui-test", -1, &status);
	EXPECT_EQ(status, B_OK);
	EXPECT_TRUE(messenger.IsValid());
	EXPECT_TRUE(be_roster->IsRunning("application/x-vnd.typewarden-gui-test"));
	BMessenger nobody("application/x-vnd.nobody", -1, &status);
	EXPECT_NE(status, B_OK);
	EXPECT_FALSE(nobody.IsValid());
}

TEST(Clipboard, CommitPutsTheTextOnTheDesktopClipboard)
{
	test_app();
	const char text[] = "text/x-broken\n";
	// Clear(), Data() and Commit() all happen between Lock() and Unlock(). Once the lock is given
	// back, Data() answers null, as the last check shows.
	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Clear();
	// The length leaves out the terminating zero: 14 of the array's 15 bytes. With it, the
	// desktop's text would end in a stray zero character.
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text, sizeof(text) - 1);
	EXPECT_EQ(be_clipboard->Commit(), B_OK);
	be_clipboard->Unlock();
	EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), text);
	EXPECT_EQ(be_clipboard->Data(), nullptr);
}

TEST(Roster, FilesFoldersAndMailGoToTheDesktopsHandlers)
{
	test_app();
	// Must exist before the first launch, since the checks at the end read the URLs from it in the
	// order they were opened.
	UrlCatcher catcher;
	entry_ref file("/etc/hostname");
	EXPECT_EQ(be_roster->Launch(&file), B_OK);
	// A missing file is refused before anything is opened, which is why three URLs, not four, are
	// expected below.
	entry_ref missing("/no/such/file");
	EXPECT_EQ(be_roster->Launch(&missing), B_ENTRY_NOT_FOUND);

	// The file manager takes folders as refs.
	BMessage refs(B_REFS_RECEIVED);
	entry_ref folder("/tmp");
	refs.AddRef("refs", &folder);
	status_t status;
	BMessenger tracker("application/x-vnd.Be-TRAK", -1, &status);
	ASSERT_EQ(status, B_OK);
	EXPECT_EQ(tracker.SendMessage(&refs), B_OK);

	BMessage argv(B_ARGV_RECEIVED);
	// The first argument takes the place of the program's name and stays empty; the address is the
	// second. The next test leaves the address out, and the launch has to fail.
	argv.AddString("argv", "");
	argv.AddString("argv", "mailto:warden@example.org");
	argv.AddInt32("argc", 2);
	EXPECT_EQ(be_roster->Launch("text/x-email", &argv), B_OK);

	ASSERT_EQ(catcher.opened.size(), 3u);
	EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile("/etc/hostname"));
	EXPECT_EQ(catcher.opened[1], QUrl::fromLocalFile("/tmp"));
	EXPECT_EQ(catcher.opened[2], QUrl("mailto:warden@example.org"));
}

TEST(Roster, MailWithoutAnAddressOrAHandlerFailsSoTheCallerCanFallBack)
{
	test_app();
	BMessage empty(B_ARGV_RECEIVED);
	empty.AddString("argv", "");
	EXPECT_NE(be_roster->Launch("message/rfc822", &empty), B_OK);
	EXPECT_NE(be_roster->Launch("application/x-unknown-program"), B_OK);
}

// A file in a temporary folder with a type attribute.
struct TypedFile {
	explicit TypedFile(const char* type)
	{
		// mkstemp() replaces the six X in place, so this is a writable array and the path is
		// copied from it after the call.
		char pattern[] = "/tmp/tw-type-XXXXXX";
		int fd = mkstemp(pattern);
		path = pattern;
		if (fd >= 0)
			close(fd);
		// A null type leaves the file without the attribute. The value is stored without a
		// terminating zero, so Type() has to go by the returned length.
		if (type != nullptr)
			setxattr(path.c_str(), "user.mime_type", type, strlen(type), 0);
	}
	~TypedFile() { unlink(path.c_str()); }
	std::string Type() const
	{
		char value[256];
		// A missing attribute, a file system without such attributes and a value above 256 bytes
		// all give a negative length, and so an empty string.
		ssize_t length = getxattr(path.c_str(), "user.mime_type", value, sizeof(value));
		return length < 0 ? "" : std::string(value, length);
	}
	std::string path;
};

TEST(Roster, TheFileTypeWindowShowsChecksAndWritesAFilesType)
{
	test_app();
	TypedFile file("text/x-old");
	// The result of setxattr() is not looked at; reading the value back shows whether the folder
	// keeps attributes at all.
	if (file.Type() != "text/x-old")
		GTEST_SKIP() << "the temporary folder keeps no user extended attributes";
	EXPECT_FALSE(be_roster->IsRunning("application/x-vnd.Be-MIMA"));
	BMessage refs(B_REFS_RECEIVED);
	entry_ref ref(file.path.c_str());
	refs.AddRef("refs", &ref);
	ASSERT_EQ(be_roster->Launch("application/x-vnd.Be-MIMA", &refs), B_OK);
	TypeEditorWindow* window = TypeEditorWindow::Current();
	ASSERT_NE(window, nullptr);
	EXPECT_TRUE(be_roster->IsRunning("application/x-vnd.Be-MIMA"));
	window->Lock();
	EXPECT_EQ(std::string(window->Path()), file.path);
	EXPECT_STREQ(window->TypeField()->Text(), "text/x-old");
	// A type that fails the syntax test is refused; the file keeps its type.
	window->TypeField()->SetText("not a type");
	window->Apply();
	EXPECT_EQ(file.Type(), "text/x-old");
	window->TypeField()->SetText("text/plain");
	window->Apply();
	window->Unlock();
	EXPECT_EQ(file.Type(), "text/plain");

	// Without a file the window looks types up in the desktop's database.
	ASSERT_EQ(be_roster->Launch("application/x-vnd.Be-MIMA"), B_OK);
	// The second launch reuses the open window, so the old pointer stays good. An empty path shows
	// that it has let go of the file.
	ASSERT_TRUE(run_until([&] { return *window->Path() == '\0'; }));
	window->Lock();
	window->TypeField()->SetText("text/plain");
	window->Apply();
	EXPECT_NE(std::string(window->Info()).find("text/plain"), std::string::npos);
	// The signature counts as running while the window exists, so the test waits for Current() to
	// become null before it asks the roster again.
	window->Quit();
	window->Unlock();
	run_until([] { return TypeEditorWindow::Current() == nullptr; });
	EXPECT_FALSE(be_roster->IsRunning("application/x-vnd.Be-MIMA"));
}

// A second start of the same signature hands over to the running one and
// its Run() returns at once; the running one brings its windows to the front.
TEST(SingleLaunch, ASecondStartHandsOverToTheRunningOne)
{
	// Both processes run this same test. The variable, set for the child alone, picks the short
	// branch.
	if (getenv("TW_SECOND_START") != nullptr) {
		// The second process: its Run() must come back without running.
		const bigtime_t start = system_time();
		test_app()->Run();
		// The first process looks for this text in the child's output as proof that Run() came
		// back.
		printf("returned after %lld us\n", static_cast<long long>(system_time() - start));
		return;
	}
	test_app();
	// The test never shows this window itself. If it is visible later, the second start brought it
	// up.
	auto* window = new BWindow(BRect(10, 10, 109, 109), "first", B_TITLED_WINDOW, 0);
	ChildProcess second;
	second.SetEnv("TW_SECOND_START", "1");
	bool finished = false;
	bool shown = false;
	QTimer watch;
	QObject::connect(&watch, &QTimer::timeout, [&] {
		if (second.Running())
			return;
		// The order matters: visibility is read before Quit(), because Run() closes the window on
		// its way out.
		watch.stop();
		finished = true;
		shown = window->NativeWidget()->isVisible();
		test_app()->Quit();
	});
	// Run() starts the second process once the loop runs.
	gui_queue::post([&] {
		// The filter keeps the child to this one test, so it does not run the whole program again.
		second.Start(QCoreApplication::applicationFilePath().toStdString(),
			{"--gtest_filter=SingleLaunch.ASecondStartHandsOverToTheRunningOne"}, true, true);
		// Started after the child, so the first tick cannot take a process that has not begun for
		// one that has ended.
		watch.start(20);
	});
	gui_queue::post([] {});
	test_app()->Run();
	ASSERT_TRUE(finished);
	EXPECT_TRUE(second.ExitedWith(0));
	EXPECT_NE(second.Output().find("returned after"), std::string::npos);
	EXPECT_TRUE(shown);
	// Run() closed the window on its way out.
	EXPECT_EQ(test_app()->CountWindows(), 0);
}

}
