/*
 * Watches folder trees through fanotify or, where that cannot be set up, inotify, and reports
 * changed files to a listener. AddTree comes first, then Start resolves the folders and picks the
 * mechanism, then Run loops on its caller's thread until Stop or a failure. Both event readers
 * turn kernel events into paths for Touch, which queues them in mDue and opens a coalescing
 * window. HandDue empties that queue to the listener, and EndWindows refills it with files that
 * changed again. Apart from mStopping the state has no locking, so it belongs to the thread in
 * Run.
 */
#include "platform/storage/TreeWatcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/storage/MountTable.h"
#include "platform/storage/StorageDefs.h"

namespace {

// What a file does that may change its verdict; folders are told apart by
// FAN_ONDIR. Moves out are read only to forget the paths of moved folders.
const uint64_t FANOTIFY_MASK = FAN_CLOSE_WRITE | FAN_ATTRIB | FAN_MOVED_TO | FAN_MOVED_FROM
	| FAN_CREATE | FAN_ONDIR;
// The last three flags make a watch fail on anything but a real folder and silence files that are
// unlinked but still open. IN_IGNORED, IN_UNMOUNT and IN_Q_OVERFLOW come without being asked for.
const uint32_t INOTIFY_MASK = IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_TO | IN_CREATE
	| IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

// Folder paths of fanotify handles kept at most; a burst over many folders
// starts the memory afresh rather than growing without end.
const size_t MOST_HANDLES = 65536;

// The root is special, as it already ends in a slash: "/" and "etc" give "/etc", not "//etc",
// while "/srv" and "a" give "/srv/a".
std::string Join(const std::string& folder, const char* name)
{
	std::string path = folder == "/" ? std::string() : folder;
	path += '/';
	path += name;
	return path;
}

// Gives -1 when the file cannot be opened or does not begin with a number; LimitText takes that as
// an unknown limit.
long ReadNumber(const char* path)
{
	std::ifstream file(path);
	long value = -1;
	file >> value;
	return file ? value : -1;
}

// A file_handle of an event, copied where its fields are aligned.
struct HandleCopy {
	// Copies in two steps, because the fixed head holds the length of the rest: with handle_bytes
	// of 8, the 8 bytes of head and 8 of handle make 16.
	explicit HandleCopy(const void* handle)
	{
		std::memcpy(&head, handle, sizeof(head));
		bytes.resize(sizeof(file_handle) + head.handle_bytes);
		std::memcpy(bytes.data(), handle, bytes.size());
	}
	file_handle* Get() { return reinterpret_cast<file_handle*>(bytes.data()); }

	file_handle head;
	std::vector<char> bytes;
};

// The raw bytes serve as the key, so the fsid from fstatfs and the one in an event can be compared
// although their types differ.
std::string FsidKey(const void* fsid)
{
	return std::string(static_cast<const char*>(fsid), sizeof(__kernel_fsid_t));
}

}

TreeWatcher::TreeWatcher(Listener* listener)
	: mListener(listener)
{
}

TreeWatcher::~TreeWatcher()
{
	for (const auto& mount : mMounts)
		close(mount.second);
	for (int fd : {mEvents, mWake, mTable}) {
		if (fd >= 0)
			close(fd);
	}
}

const char* TreeWatcher::MechanismName(TMechanism mechanism)
{
	switch (mechanism) {
		case MECHANISM_FANOTIFY:
			return "fanotify";
		case MECHANISM_INOTIFY:
			return "inotify";
		case MECHANISM_NONE:
			break;
	}
	return "nothing";
}

void TreeWatcher::AddTree(const char* path)
{
	Tree tree;
	tree.path = path;
	mTrees.push_back(tree);
}

status_t TreeWatcher::Start(std::string* error)
{
	mSelf = getpid();
	mWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	if (mWake < 0) {
		*error = std::strerror(errno);
		return status_from_errno(errno);
	}
	mTable = open(MountTable::DEFAULT_PATH, O_RDONLY | O_CLOEXEC);
	MountTable table;
	for (Tree& tree : mTrees) {
		char resolved[PATH_MAX];
		struct stat st;
		// Events carry real paths, so a tree named through a symbolic link has to be resolved here
		// or InsideTree would never match it.
		if (realpath(tree.path.c_str(), resolved) == nullptr || stat(resolved, &st) != 0
			|| !S_ISDIR(st.st_mode)) {
			*error = "cannot read the folder \"" + tree.path + "\"";
			return B_ENTRY_NOT_FOUND;
		}
		tree.path = resolved;
		tree.device = st.st_dev;
		// A device the table does not list now is left out of StillMounted, since its absence
		// later would prove nothing.
		tree.mounted = table.Find(st.st_dev) != nullptr;
	}
	if (StartFanotify())
		return B_OK;
	return StartInotify(error);
}

// Falls back (false) wherever fanotify is not allowed or the file system
// cannot name its folders by handle.
bool TreeWatcher::StartFanotify()
{
	int fd = fanotify_init(FAN_CLASS_NOTIF | FAN_CLOEXEC | FAN_NONBLOCK | FAN_REPORT_DFID_NAME,
		O_RDONLY | O_LARGEFILE);
	if (fd < 0)
		return false;
	// Undoes all marks and descriptors gathered so far. mMounts must be emptied as well, or the
	// destructor would close the same numbers again after StartInotify has taken over.
	auto fail = [&] {
		close(fd);
		for (const auto& mount : mMounts)
			close(mount.second);
		mMounts.clear();
		return false;
	};
	for (const Tree& tree : mTrees) {
		// The mark covers the whole file system, so events from outside the trees arrive too;
		// ReadFanotify drops them with InsideTree.
		if (fanotify_mark(fd, FAN_MARK_ADD | FAN_MARK_FILESYSTEM, FANOTIFY_MASK, AT_FDCWD,
				tree.path.c_str()) != 0)
			return fail();
		int mount = open(tree.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		struct statfs fs;
		if (mount < 0 || fstatfs(mount, &fs) != 0) {
			if (mount >= 0)
				close(mount);
			return fail();
		}
		// Two trees on one file system add two entries with the same key; HandlePath uses the
		// first, and either would do.
		mMounts.emplace_back(FsidKey(&fs.f_fsid), mount);
		// The folder of every event is found by its handle, which takes the
		// right to open any file by handle.
		struct {
			file_handle head;
			unsigned char bytes[MAX_HANDLE_SZ];
		} handle;
		handle.head.handle_bytes = MAX_HANDLE_SZ;
		int mountId = 0;
		if (name_to_handle_at(AT_FDCWD, tree.path.c_str(), &handle.head, &mountId, 0) != 0)
			return fail();
		// Tried once now, because without the right to open handles every later event would be
		// dropped in HandlePath; failing here leads to inotify instead.
		int probe = open_by_handle_at(mount, &handle.head, O_PATH);
		if (probe < 0)
			return fail();
		close(probe);
	}
	mEvents = fd;
	mMechanism = MECHANISM_FANOTIFY;
	return true;
}

status_t TreeWatcher::StartInotify(std::string* error)
{
	mEvents = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	if (mEvents < 0) {
		*error = std::string("cannot start inotify: ") + std::strerror(errno);
		return status_from_errno(errno);
	}
	mMechanism = MECHANISM_INOTIFY;
	for (const Tree& tree : mTrees) {
		struct stat st;
		uint32_t node = stat(tree.path.c_str(), &st) == 0
			? Watch(tree.path, NONE, tree.path.c_str(), st.st_ino) : NONE;
		if (node == NONE && mShortOfWatches == 0) {
			*error = "cannot watch the folder \"" + tree.path + "\": " + std::strerror(errno);
			return status_from_errno(errno);
		}
		// Short of watches, the rest is still counted for the message.
		Explore(tree.path, node, false);
	}
	if (mShortOfWatches > 0) {
		*error = LimitText();
		return B_NO_MEMORY;
	}
	return B_OK;
}

void TreeWatcher::Explore(const std::string& path, uint32_t node, bool hand)
{
	const bool watching = mMechanism == MECHANISM_INOTIFY;
	// An explicit stack stands in for recursion, so the depth of a tree is bounded by memory and
	// not by the call stack. A folder that cannot be listed is skipped.
	std::vector<std::pair<std::string, uint32_t>> folders{{path, node}};
	while (!folders.empty()) {
		auto [folder, parent] = std::move(folders.back());
		folders.pop_back();
		DIR* listing = opendir(folder.c_str());
		if (listing == nullptr)
			continue;
		while (dirent* entry = readdir(listing)) {
			const char* name = entry->d_name;
			if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
				continue;
			unsigned char type = entry->d_type;
			// Some file systems do not fill in the type, so it is looked up. Symbolic links are
			// not followed and stay DT_UNKNOWN, which leaves them out below.
			if (type == DT_UNKNOWN) {
				struct stat st;
				if (fstatat(dirfd(listing), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
					continue;
				type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
			}
			std::string child = Join(folder, name);
			if (type == DT_DIR) {
				// Below a folder that could not be watched for want of
				// watches, folders are only counted.
				uint32_t childNode = NONE;
				if (watching && parent != NONE)
					childNode = Watch(child, parent, name, entry->d_ino);
				else if (watching)
					mShortOfWatches++;
				// With inotify, a folder that could not be watched for another reason than the
				// limit, such as having just vanished, is not entered while no shortage has been
				// met.
				if (!watching || childNode != NONE || mShortOfWatches > 0)
					folders.emplace_back(std::move(child), childNode);
			} else if (type == DT_REG && hand)
				Touch(std::move(child));
		}
		closedir(listing);
	}
}

uint32_t TreeWatcher::Watch(const std::string& path, uint32_t parent, const char* name,
	ino_t inode)
{
	// The kernel gives back the same descriptor for a folder it already watches, which is how
	// mByWatch recognises a known folder even under a new path.
	int watch = inotify_add_watch(mEvents, path.c_str(), INOTIFY_MASK);
	if (watch < 0) {
		if (errno == ENOSPC)
			mShortOfWatches++;
		return NONE;
	}
	// A folder watched already (renamed, or met again after lost events)
	// keeps its watch and takes its new place.
	auto known = mByWatch.find(watch);
	if (known != mByWatch.end()) {
		Folder& folder = mFolders[known->second];
		// A tree's own folder keeps NONE as its parent even when it is met again inside another
		// tree, so its name remains a whole path and FolderPath still ends there.
		if (folder.parent != NONE) {
			folder.parent = parent;
			folder.name = name;
		}
		folder.inode = inode;
		return known->second;
	}
	uint32_t node;
	// Nodes are indexes, so freed slots can be reused without moving the others; the parent links
	// of all other folders stay valid.
	if (!mFree.empty()) {
		node = mFree.back();
		mFree.pop_back();
	} else {
		node = uint32_t(mFolders.size());
		mFolders.emplace_back();
	}
	Folder& folder = mFolders[node];
	folder.parent = parent;
	folder.watch = watch;
	folder.inode = inode;
	folder.name = name;
	mByWatch.emplace(watch, node);
	return node;
}

std::string TreeWatcher::FolderPath(uint32_t node) const
{
	// Collects the names from the folder up to its tree and joins them in reverse: "b", "a",
	// "/srv" become "/srv/a/b". The node must not be NONE, as names.back() needs at least one
	// entry.
	std::vector<const std::string*> names;
	for (; node != NONE; node = mFolders[node].parent)
		names.push_back(&mFolders[node].name);
	std::string path = *names.back();
	for (auto name = names.rbegin() + 1; name != names.rend(); ++name)
		path = Join(path, (*name)->c_str());
	return path;
}

uint32_t TreeWatcher::TreeOf(uint32_t node) const
{
	while (mFolders[node].parent != NONE)
		node = mFolders[node].parent;
	return node;
}

// A folder moved out of the trees: its watch and those below it go; their
// last events are dropped until the kernel confirms (IN_IGNORED).
void TreeWatcher::LetGo(uint32_t node)
{
	// Each folder's parents are climbed to see whether node is among them. An inode of 0 marks a
	// folder as let go; its parent link stays, so folders visited later in the loop still find
	// node above them.
	for (uint32_t i = 0; i < mFolders.size(); i++) {
		if (mFolders[i].watch < 0 || mFolders[i].inode == 0)
			continue;
		uint32_t up = i;
		while (up != NONE && up != node)
			up = mFolders[up].parent;
		if (up == node) {
			inotify_rm_watch(mEvents, mFolders[i].watch);
			mFolders[i].inode = 0;
		}
	}
}

std::string TreeWatcher::LimitText() const
{
	long limit = ReadNumber("/proc/sys/fs/inotify/max_user_watches");
	long inNamespace = ReadNumber("/proc/sys/user/max_inotify_watches");
	// Both limits apply, so the smaller of those that could be read is the one reported.
	if (inNamespace >= 0 && (limit < 0 || inNamespace < limit))
		limit = inNamespace;
	// The missing watches are added to the limit, not to this watcher's own count, because the
	// user's other programs draw on the same limit. With a limit of 8192, 8000 folders watched and
	// 2000 short, the text names 10000 folders and asks for 10192.
	const size_t needed = mByWatch.size() + mShortOfWatches;
	std::string text = "inotify cannot watch all " + std::to_string(needed)
		+ " folders: the limit fs.inotify.max_user_watches";
	if (limit >= 0) {
		const std::string raised = std::to_string(size_t(limit) + mShortOfWatches);
		text += " (" + std::to_string(limit) + ") is reached; raise it to at least " + raised
			+ " (sysctl fs.inotify.max_user_watches=" + raised + ")";
	} else
		text += " is reached";
	return text;
}

bool TreeWatcher::ReadEvents(std::string* error)
{
	return mMechanism == MECHANISM_FANOTIFY ? ReadFanotify(error) : ReadInotify(error);
}

bool TreeWatcher::ReadFanotify(std::string*)
{
	alignas(8) char buffer[64 * 1024];
	for (;;) {
		ssize_t length = read(mEvents, buffer, sizeof(buffer));
		// The descriptor does not block, so an empty queue gives -1 and ends the loop; any other
		// read error ends it the same way.
		if (length <= 0)
			return true;
		// Events with names are aligned to 4 bytes only, their metadata to 8:
		// each is copied out before it is read.
		fanotify_event_metadata metadata;
		for (size_t at = 0; at + sizeof(metadata) <= size_t(length); at += metadata.event_len) {
			std::memcpy(&metadata, buffer + at, sizeof(metadata));
			// The length is checked before the loop steps by it: one shorter than the metadata
			// could keep the loop in place, and one past the data read would run over its end.
			if (metadata.event_len < sizeof(metadata) || at + metadata.event_len > size_t(length))
				break;
			if (metadata.fd >= 0)
				close(metadata.fd);
			if ((metadata.mask & FAN_Q_OVERFLOW) != 0) {
				Overflowed();
				continue;
			}
			// What this process writes itself (an identified or converted
			// type) is no news.
			if (metadata.pid == mSelf)
				continue;
			const char* record = buffer + at + metadata.metadata_len;
			const char* end = buffer + at + metadata.event_len;
			const fanotify_event_info_fid* fid = nullptr;
			// Walks the records behind the metadata for the one with the parent folder's handle
			// and the entry's name. A length of 0 would never advance, so it ends the walk.
			while (record + sizeof(fanotify_event_info_header) <= end) {
				auto* header = reinterpret_cast<const fanotify_event_info_header*>(record);
				if (header->len == 0)
					break;
				if (header->info_type == FAN_EVENT_INFO_TYPE_DFID_NAME)
					fid = reinterpret_cast<const fanotify_event_info_fid*>(record);
				record += header->len;
			}
			if (fid == nullptr)
				continue;
			const bool folder = (metadata.mask & FAN_ONDIR) != 0;
			// A folder keeps its handle when it moves, so the remembered paths of it and of all
			// folders below it may be wrong now. They have to go before HandlePath looks the
			// parent up.
			if (folder && (metadata.mask & (FAN_MOVED_FROM | FAN_MOVED_TO)) != 0)
				mHandles.clear();
			std::string parent = HandlePath(&fid->fsid, fid->handle);
			if (parent.empty())
				continue;
			file_handle head;
			std::memcpy(&head, fid->handle, sizeof(head));
			// The entry's name lies directly behind the handle's bytes and ends with a null byte.
			const char* name = reinterpret_cast<const char*>(fid->handle) + sizeof(file_handle)
				+ head.handle_bytes;
			std::string path = Join(parent, name);
			if (!InsideTree(path))
				continue;
			// A folder that is merely created needs nothing, as the file system mark covers it
			// already. One that is moved in brings files without events of their own, so it is
			// listed.
			if (folder) {
				if ((metadata.mask & FAN_MOVED_TO) != 0)
					Explore(path, NONE, true);
			} else if ((metadata.mask & (FAN_CLOSE_WRITE | FAN_ATTRIB | FAN_MOVED_TO)) != 0)
				Touch(std::move(path));
			else if ((metadata.mask & FAN_CREATE) != 0)
				Created(path);
		}
	}
}

// Looks the folder up by fsid and handle together, since handles are unique only within one file
// system. On a miss the handle is opened and the kernel's link for that descriptor gives the
// current path. Failures are not remembered, so the next event tries again.
std::string TreeWatcher::HandlePath(const void* fsid, const void* handle)
{
	HandleCopy copy(handle);
	std::string key = FsidKey(fsid);
	key.append(copy.bytes.data(), copy.bytes.size());
	auto known = mHandles.find(key);
	if (known != mHandles.end())
		return known->second;
	const std::string fs = FsidKey(fsid);
	auto mount = std::find_if(mMounts.begin(), mMounts.end(),
		[&](const auto& entry) { return entry.first == fs; });
	if (mount == mMounts.end())
		return "";
	int fd = open_by_handle_at(mount->second, copy.Get(), O_PATH);
	if (fd < 0)
		return "";
	char link[64];
	char path[PATH_MAX];
	std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
	ssize_t length = readlink(link, path, sizeof(path) - 1);
	close(fd);
	if (length <= 0)
		return "";
	std::string folder(path, size_t(length));
	// A folder removed since has no path any more.
	if (folder.front() != '/' || folder.ends_with(" (deleted)"))
		return "";
	if (mHandles.size() >= MOST_HANDLES)
		mHandles.clear();
	mHandles.emplace(std::move(key), folder);
	return folder;
}

bool TreeWatcher::InsideTree(const std::string& path) const
{
	// The slash after the prefix matters: a tree "/data" holds "/data/a" but not "/database".
	for (const Tree& tree : mTrees) {
		if (tree.path == "/" || path == tree.path
			|| (path.starts_with(tree.path) && path[tree.path.size()] == '/'))
			return true;
	}
	return false;
}

bool TreeWatcher::ReadInotify(std::string* error)
{
	alignas(inotify_event) char buffer[64 * 1024];
	for (;;) {
		ssize_t length = read(mEvents, buffer, sizeof(buffer));
		if (length <= 0)
			return true;
		for (char* at = buffer; at < buffer + length;) {
			auto* event = reinterpret_cast<inotify_event*>(at);
			// The length counts the name together with its padding, so the next event starts right
			// behind it.
			at += sizeof(inotify_event) + event->len;
			if ((event->mask & IN_Q_OVERFLOW) != 0) {
				Overflowed();
				continue;
			}
			auto found = mByWatch.find(event->wd);
			if (found == mByWatch.end())
				continue;
			const uint32_t node = found->second;
			Folder& folder = mFolders[node];
			// The last event of a watch, and the only place where its node is freed; earlier,
			// queued events could still refer to it. It must be handled before the test for let go
			// folders, or their nodes would never be reused.
			if ((event->mask & IN_IGNORED) != 0) {
				mByWatch.erase(found);
				folder = Folder();
				mFree.push_back(node);
				continue;
			}
			if (folder.inode == 0)
				continue;
			if ((event->mask & IN_UNMOUNT) != 0) {
				*error = "the volume of \"" + mFolders[TreeOf(node)].name + "\" was unmounted";
				return false;
			}
			if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
				// Only the loss of a tree's own folder ends the watching. For a deleted folder
				// further down nothing is done here, as IN_IGNORED follows and frees its node.
				if (folder.parent == NONE) {
					*error = "the folder \"" + folder.name + "\" was removed or moved away";
					return false;
				}
				// Moved within the trees, its new place was taken at IN_MOVED_TO.
				struct stat st;
				if ((event->mask & IN_MOVE_SELF) != 0
					&& (lstat(FolderPath(node).c_str(), &st) != 0 || st.st_ino != folder.inode))
					LetGo(node);
				continue;
			}
			// An event about the watched folder itself, such as a change of its attributes,
			// carries no name and concerns no file.
			if (event->len == 0)
				continue;
			std::string path = Join(FolderPath(node), event->name);
			if ((event->mask & IN_ISDIR) != 0) {
				struct stat st;
				if ((event->mask & (IN_CREATE | IN_MOVED_TO)) == 0 || lstat(path.c_str(), &st) != 0)
					continue;
				// Watch may grow mFolders and leave the reference folder dangling, so it must not
				// be used from here on.
				uint32_t child = Watch(path, node, event->name, st.st_ino);
				if (child == NONE && mShortOfWatches > 0) {
					// Nothing more can be watched, but the folders below are still counted so that
					// LimitText can name a sufficient limit.
					Explore(path, child, false);
					*error = LimitText();
					return false;
				}
				if (child != NONE)
					Explore(path, child, true);
			} else if ((event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0)
				Touch(std::move(path));
			else if ((event->mask & IN_ATTRIB) != 0) {
				// Only attribute events are matched against the listener's own changes; a write or
				// a move of the same file is still handed on.
				if (mOwn.count(path) == 0)
					Touch(std::move(path));
			} else if ((event->mask & IN_CREATE) != 0)
				Created(path);
		}
	}
}

void TreeWatcher::Created(const std::string& path)
{
	// A newly created file has a link count of 1, while a new hard link raises it to at least 2. A
	// name that is gone again or is a symbolic link is passed over.
	struct stat st;
	if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1)
		Touch(path);
}

void TreeWatcher::Overflowed()
{
	for (const Tree& tree : mTrees) {
		mListener->Overflowed(tree.path.c_str());
		uint32_t node = NONE;
		// Folders made while events were lost have no watch yet, so the tree is watched anew from
		// its top; folders already known keep their nodes. A tree whose folder cannot be watched
		// is skipped.
		if (mMechanism == MECHANISM_INOTIFY) {
			struct stat st;
			if (stat(tree.path.c_str(), &st) == 0)
				node = Watch(tree.path, NONE, tree.path.c_str(), st.st_ino);
			if (node == NONE)
				continue;
		}
		Explore(tree.path, node, true);
	}
}

bool TreeWatcher::StillMounted(std::string* error) const
{
	MountTable table;
	for (const Tree& tree : mTrees) {
		if (tree.mounted && table.Find(tree.device) == nullptr) {
			*error = "the volume of \"" + tree.path + "\" was unmounted";
			return false;
		}
	}
	return true;
}

// The first event of a file is handed on at once; what follows within the
// window is handed on once, at its end.
void TreeWatcher::Touch(std::string path)
{
	// For events at 0, 30 and 60 ms the path is queued at 0, the later two only set the flag, and
	// EndWindows queues it once more at about 100 ms.
	auto [window, fresh] = mWindows.try_emplace(path);
	if (!fresh) {
		window->second.again = true;
		return;
	}
	window->second.end = std::chrono::steady_clock::now() + COALESCE;
	// Every window has the same length and the clock never goes back, so appending keeps mEnds
	// sorted and its front is the next to end.
	mEnds.emplace_back(window->second.end, path);
	mDue.push_back(std::move(path));
}

void TreeWatcher::EndWindows()
{
	const TTime now = std::chrono::steady_clock::now();
	while (!mEnds.empty() && mEnds.front().first <= now) {
		auto window = mWindows.find(mEnds.front().second);
		if (window != mWindows.end() && window->second.end == mEnds.front().first) {
			// A file that changed again gets a fresh window, which keeps a steadily written file
			// to one report per window. A quiet one is forgotten, so its next event is handed on
			// at once.
			if (window->second.again) {
				window->second = {now + COALESCE, false};
				mEnds.emplace_back(window->second.end, window->first);
				mDue.push_back(window->first);
			} else
				mWindows.erase(window);
		}
		mEnds.pop_front();
	}
}

int TreeWatcher::Timeout() const
{
	if (!mDue.empty())
		return 0;
	if (mEnds.empty())
		return -1;
	// Rounded up, because 0.4 ms cut down to 0 would make poll return at once, again and again,
	// until the window ends. Without windows, -1 lets poll sleep until an event.
	auto left = std::chrono::ceil<std::chrono::milliseconds>(mEnds.front().first
		- std::chrono::steady_clock::now());
	return int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void TreeWatcher::HandDue()
{
	// The queue is swapped out first, so mDue is empty for the events read next. After a stop the
	// paths not yet handed on are dropped.
	std::vector<std::string> due;
	due.swap(mDue);
	for (const std::string& path : due) {
		if (mStopping.load())
			return;
		if (mListener->Changed(path.c_str()) && mMechanism == MECHANISM_INOTIFY)
			mOwn.insert(path);
	}
}

status_t TreeWatcher::Run(std::string* error)
{
	for (;;) {
		HandDue();
		if (mStopping.load())
			return B_OK;
		// The listener's own writes are queued by now: their events are read
		// (and dropped) before anything else is waited for.
		if (!mOwn.empty()) {
			bool going = ReadEvents(error);
			// Forgotten after one pass over the queue, so that a later attribute change by someone
			// else is reported. The loop then starts over to hand on whatever that pass found.
			mOwn.clear();
			if (!going)
				return B_ERROR;
			continue;
		}
		pollfd fds[3] = {{mEvents, POLLIN, 0}, {mWake, POLLIN, 0}, {mTable, POLLPRI, 0}};
		// Without a mount table descriptor only the first two entries are polled; the third keeps
		// its revents of 0 and the test below does not fire.
		int ready = poll(fds, mTable >= 0 ? 3 : 2, Timeout());
		if (mStopping.load())
			return B_OK;
		if (ready < 0 && errno != EINTR) {
			*error = std::strerror(errno);
			return status_from_errno(errno);
		}
		if (ready > 0 && (fds[2].revents & (POLLPRI | POLLERR)) != 0 && !StillMounted(error))
			return B_ENTRY_NOT_FOUND;
		if (ready > 0 && (fds[0].revents & POLLIN) != 0 && !ReadEvents(error))
			return B_ERROR;
		EndWindows();
	}
}

void TreeWatcher::Stop()
{
	// The flag is set before the wake, so that Run sees it when poll returns. The count is never
	// read back, hence the descriptor stays readable and a Stop between Run's test and its poll is
	// not lost.
	mStopping.store(true);
	if (mWake >= 0) {
		uint64_t one = 1;
		if (write(mWake, &one, sizeof(one)) < 0) {
			// Only an overflowing count fails, and then Run wakes anyway.
		}
	}
}
