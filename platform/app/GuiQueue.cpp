#include "platform/app/GuiQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <deque>
#include <mutex>
#include <thread>

namespace {

class Queue {
public:
	// The lock is held for no system call: a poster holding it while it
	// waits for a processor would stall the GUI thread, which takes it too.
	void Post(std::function<void()> task)
	{
		int fd;
		{
			std::lock_guard<std::mutex> guard(mMutex);
			mTasks.push_back(std::move(task));
			if (mWakePending)
				return;
			mWakePending = true;
			fd = mFd;
		}
		Wake(fd);
	}

	// Runs the tasks that wait now; those they or others post meanwhile wait
	// for the loop's next turn, so a task that posts itself again (work done
	// a slice at a time) lets the loop handle its other events in between.
	void Drain()
	{
		Acknowledge();
		size_t waiting;
		{
			std::lock_guard<std::mutex> guard(mMutex);
			waiting = mTasks.size();
		}
		for (; waiting > 0; waiting--) {
			std::function<void()> task;
			{
				std::lock_guard<std::mutex> guard(mMutex);
				task = std::move(mTasks.front());
				mTasks.pop_front();
			}
			task();
		}
		int fd;
		{
			std::lock_guard<std::mutex> guard(mMutex);
			mWakePending = !mTasks.empty();
			fd = mWakePending ? mFd : -1;
		}
		Wake(fd);
	}

	// Called in the GUI thread once the application object exists.
	void Attach()
	{
		std::lock_guard<std::mutex> guard(mMutex);
		if (mNotifier != nullptr || QCoreApplication::instance() == nullptr)
			return;
		mGuiThread = std::this_thread::get_id();
		// Kept for the next application object: a poster may still write to
		// it after it let go of the lock.
		if (mFd < 0)
			mFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
		if (mFd < 0)
			return;
		mNotifier = new QSocketNotifier(mFd, QSocketNotifier::Read, QCoreApplication::instance());
		QObject::connect(mNotifier, &QSocketNotifier::activated, [this] { Drain(); });
		QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [this] { Detach(); });
		if (!mTasks.empty())
			Wake(mFd);
	}

	bool IsGuiThread()
	{
		std::lock_guard<std::mutex> guard(mMutex);
		return mNotifier != nullptr && mGuiThread == std::this_thread::get_id();
	}

private:
	// Tasks posted from now on wait for the next application object.
	void Detach()
	{
		std::lock_guard<std::mutex> guard(mMutex);
		mNotifier = nullptr;
		mWakePending = false;
	}

	static void Wake(int fd)
	{
		if (fd < 0)
			return;
		uint64_t one = 1;
		ssize_t written = write(fd, &one, sizeof(one));
		(void)written;
	}

	void Acknowledge()
	{
		int fd;
		{
			std::lock_guard<std::mutex> guard(mMutex);
			fd = mFd;
		}
		if (fd < 0)
			return;
		uint64_t count;
		// One read resets the eventfd's counter. As it is non-blocking, a direct drain() with no
		// wake pending returns at once instead of hanging.
		ssize_t got = read(fd, &count, sizeof(count));
		(void)got;
	}

	std::mutex mMutex;
	std::deque<std::function<void()>> mTasks;
	QSocketNotifier* mNotifier = nullptr;
	int mFd = -1;
	std::thread::id mGuiThread;
	bool mWakePending = false;
};

Queue& TheQueue()
{
	static Queue sQueue;
	return sQueue;
}

}

namespace gui_queue {

void attach()
{
	QCoreApplication* app = QCoreApplication::instance();
	if (app != nullptr && QThread::currentThread() == app->thread())
		TheQueue().Attach();
}

bool in_gui_thread()
{
	return TheQueue().IsGuiThread();
}

void post(std::function<void()> task)
{
	TheQueue().Post(std::move(task));
}

void run_in_gui(std::function<void()> task)
{
	if (in_gui_thread())
		task();
	else
		post(std::move(task));
}

void drain()
{
	attach();
	TheQueue().Drain();
}

}
