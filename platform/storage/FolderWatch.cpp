/*
 * Turns one folder's inotify events into messages. The constructor sets up descriptor, watch and
 * notifier in turn; a failure leaves the notifier null, which InitCheck reports. The event loop
 * then calls ReadEvents, which sends one notice per named event or overflow.
 */
#include "platform/storage/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/app/AppDefs.h"
#include "platform/app/BMessage.h"

namespace {

const uint32_t EVENTS = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_CLOSE_WRITE
	| IN_ONLYDIR;

int32 OpcodeOf(uint32_t mask)
{
	if ((mask & (IN_CREATE | IN_MOVED_TO)) != 0)
		return B_ENTRY_CREATED;
	if ((mask & (IN_DELETE | IN_MOVED_FROM)) != 0)
		return B_ENTRY_REMOVED;
	return B_STAT_CHANGED;
}

}  // namespace

FolderWatch::FolderWatch(const char* path, BMessenger target)
	: mTarget(target)
{
	mFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	if (mFd < 0)
		return;
	if (path == nullptr || inotify_add_watch(mFd, path, EVENTS) < 0) {
		close(mFd);
		mFd = -1;
		return;
	}
	mNotifier = new QSocketNotifier(mFd, QSocketNotifier::Read);
	QObject::connect(mNotifier, &QSocketNotifier::activated, [this] { ReadEvents(); });
}

FolderWatch::~FolderWatch()
{
	// The notifier goes first, as it still watches the descriptor closed below.
	delete mNotifier;
	if (mFd >= 0)
		close(mFd);
}

void FolderWatch::ReadEvents()
{
	alignas(inotify_event) char buffer[16384];
	ssize_t length;
	// Non-blocking, so read fails once the queue is empty and ends the loop.
	while ((length = read(mFd, buffer, sizeof(buffer))) > 0) {
		for (char* place = buffer; place < buffer + length;) {
			const inotify_event* event = reinterpret_cast<const inotify_event*>(place);
			place += sizeof(inotify_event) + event->len;
			const bool lost = (event->mask & IN_Q_OVERFLOW) != 0;
			// Events without a name concern the folder itself, such as IN_IGNORED after its
			// deletion; an overflow has none either but must be told.
			if (event->len == 0 && !lost)
				continue;
			BMessage notice(B_NODE_MONITOR);
			notice.AddInt32("opcode", OpcodeOf(event->mask));
			notice.AddString("name", lost ? "" : event->name);
			mTarget.SendMessage(&notice);
		}
	}
}
