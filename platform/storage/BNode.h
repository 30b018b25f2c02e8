#pragma once
// An open file system node and its attributes. "BEOS:TYPE" is the extended
// attribute user.mime_type, any other NAME is user.NAME.
#include <string>
#include <vector>

#include "platform/storage/BStatable.h"
#include "platform/storage/StorageDefs.h"
#include "platform/storage/entry_ref.h"

class BDirectory;
class BEntry;

class BNode : public BStatable {
public:
	BNode();
	explicit BNode(const char* path);
	explicit BNode(const entry_ref* ref);
	explicit BNode(const BEntry* entry);
	BNode(const BDirectory* dir, const char* path);
	~BNode() override;

	// Symbolic links are followed. An empty path inside a directory is the directory itself.
	status_t SetTo(const char* path);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const BDirectory* dir, const char* path);
	virtual void Unset();
	status_t InitCheck() const { return mStatus; }

	// The bytes read or written, or a negative status (B_ENTRY_NOT_FOUND for a
	// missing attribute, B_UNSUPPORTED where the file system keeps none).
	// The type is not stored: Linux attributes have none.
	ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer, size_t length);
	// The whole value, however long (up to the 64 KiB Linux allows), never cut
	// by a value that grows while it is read.
	status_t ReadAttrWhole(const char* name, std::vector<char>* value);
	ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
		size_t length);
	// The whole value, written only where the node has no such attribute
	// (else B_FILE_EXISTS): the test and the write are one step, so a value
	// another process wrote meanwhile is kept.
	ssize_t WriteNewAttr(const char* name, type_code type, const void* buffer, size_t length);
	status_t RemoveAttr(const char* name);
	status_t GetAttrInfo(const char* name, attr_info* info);
	// The attribute names one by one (into B_ATTR_NAME_LENGTH bytes); B_ENTRY_NOT_FOUND at the end.
	status_t GetNextAttrName(char* buffer);
	status_t RewindAttrs();

	status_t Sync();
	status_t GetStat(struct stat* st) const override;

	// The absolute path the node was opened by, "" when unset.
	const std::string& NodePath() const { return mNodePath; }

	// Whether an absolute path holds no "//", "." or ".." and no final "/".
	static bool IsCleanPath(const char* path);

	// The Linux attribute name of an attribute ("BEOS:TYPE" gives "user.mime_type").
	static std::string AttrName(const char* name);

	BNode(const BNode&) = delete;
	BNode& operator=(const BNode&) = delete;

protected:
	// Opens the node with open(2) flags, the path taken inside dir when it is
	// relative and dir is given; the one place every SetTo ends.
	status_t OpenNode(const BNode* dir, const char* path, int flags, mode_t mode = 0);
	int Fd() const { return mFd; }

	int mFd = -1;
	status_t mStatus = B_NO_INIT;

private:
	std::string mNodePath;
	std::string mAttrNames;
	size_t mAttrCursor = 0;
	bool mAttrsListed = false;
};
