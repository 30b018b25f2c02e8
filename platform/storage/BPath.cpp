/*
 * Builds absolute paths by working on the text, asking the system only for the current folder when
 * the input is relative. The overloads for text, folders and refs end in the first SetTo, which
 * joins the parts and passes them through Clean; an entry's path is copied as it is. While mStatus
 * is B_OK, Leaf and GetParent rely on mPath starting with "/" and ending with one only at the
 * root.
 */
#include "platform/storage/BPath.h"

#include <unistd.h>

#include <cerrno>

#include <vector>

#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"

BPath::BPath() = default;

BPath::BPath(const char* path, const char* leaf, bool normalize)
{
	SetTo(path, leaf, normalize);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize)
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const BEntry* entry)
{
	SetTo(entry);
}

BPath::~BPath() = default;

// "/a//b/./../c/" adds a and b, takes b back at "..", then adds c, giving "/a/c". A ".." with
// nothing left to take back is dropped, and an empty result becomes "/".
std::string BPath::Clean(const std::string& path)
{
	std::vector<std::string> parts;
	size_t at = 0;
	while (at <= path.size()) {
		size_t slash = path.find('/', at);
		if (slash == std::string::npos)
			slash = path.size();
		std::string part = path.substr(at, slash - at);
		if (part == "..") {
			if (!parts.empty())
				parts.pop_back();
		} else if (!part.empty() && part != ".") {
			parts.push_back(part);
		}
		at = slash + 1;
	}
	std::string clean;
	for (const std::string& part : parts)
		clean.append("/").append(part);
	return clean.empty() ? "/" : clean;
}

status_t BPath::SetTo(const char* path, const char* leaf, bool /*normalize*/)
{
	Unset();
	if (path == nullptr || path[0] == '\0' || (leaf != nullptr && leaf[0] == '/'))
		return mStatus = B_BAD_VALUE;
	std::string full = path;
	if (full[0] != '/') {
		char here[B_PATH_NAME_LENGTH];
		if (getcwd(here, sizeof(here)) == nullptr)
			return mStatus = status_from_errno(errno);
		full = std::string(here) + "/" + full;
	}
	if (leaf != nullptr)
		full.append("/").append(leaf);
	mPath = Clean(full);
	return mStatus = B_OK;
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
	if (dir == nullptr || dir->InitCheck() != B_OK) {
		Unset();
		return mStatus = B_BAD_VALUE;
	}
	return SetTo(dir->Path(), leaf, normalize);
}

status_t BPath::SetTo(const BEntry* entry)
{
	if (entry == nullptr || entry->InitCheck() != B_OK) {
		Unset();
		return mStatus = B_BAD_VALUE;
	}
	// An entry's path is already clean.
	mPath = entry->Path();
	return mStatus = B_OK;
}

status_t BPath::SetTo(const entry_ref* ref)
{
	// The cast picks the text overload; a bare nullptr would fit several.
	if (ref == nullptr)
		return SetTo(static_cast<const char*>(nullptr));
	return SetTo(ref->Path());
}

void BPath::Unset()
{
	mPath.clear();
	mStatus = B_NO_INIT;
}

status_t BPath::Append(const char* path, bool normalize)
{
	if (mStatus != B_OK)
		return mStatus;
	if (path == nullptr || path[0] == '/')
		return B_BAD_VALUE;
	// A copy, because SetTo starts by clearing mPath and would otherwise read its own emptied
	// buffer.
	std::string base = mPath;
	return SetTo(base.c_str(), path, normalize);
}

const char* BPath::Path() const
{
	return mStatus == B_OK ? mPath.c_str() : nullptr;
}

const char* BPath::Leaf() const
{
	if (mStatus != B_OK)
		return nullptr;
	if (mPath == "/")
		return "";
	return mPath.c_str() + mPath.rfind('/') + 1;
}

status_t BPath::GetParent(BPath* parent) const
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	if (mStatus != B_OK || mPath == "/") {
		parent->Unset();
		return mStatus != B_OK ? mStatus : B_ENTRY_NOT_FOUND;
	}
	size_t slash = mPath.rfind('/');
	// For "/a" the slash is at 0, and substr would give an empty text instead of the root.
	parent->mPath = slash == 0 ? "/" : mPath.substr(0, slash);
	parent->mStatus = B_OK;
	return B_OK;
}

bool BPath::operator==(const char* path) const
{
	const char* mine = Path();
	if (mine == nullptr || path == nullptr)
		return mine == path;
	return mPath == path;
}
