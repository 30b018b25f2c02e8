#pragma once
// The type and icons of a node.
#include "platform/storage/Mime.h"
#include "platform/storage/entry_ref.h"

class BBitmap;
class BDirectory;
class BEntry;
class BNode;

class BNodeInfo {
public:
	BNodeInfo();
	explicit BNodeInfo(BNode* node);
	virtual ~BNodeInfo();

	// The node is not owned and must outlive this object.
	status_t SetTo(BNode* node);
	status_t InitCheck() const { return mStatus; }

	// Into a buffer of B_MIME_TYPE_LENGTH bytes. A node without a type gives
	// B_OK and an empty string; a read that fails gives its error.
	virtual status_t GetType(char* type) const;
	// The same for an entry that is not opened: one system call for the type of
	// a file of an open folder (folder may be null: the entry's path is used).
	static status_t GetTypeOf(const BDirectory* folder, const BEntry* entry, char* type);
	// An empty or null type removes the node's type.
	virtual status_t SetType(const char* type);
	// Writes the type only where the node has none, in one step with the
	// test: B_FILE_EXISTS when it has one, which is kept.
	status_t SetNewType(const char* type);

	// Icons fill a bitmap of 16 by 16 (B_MINI_ICON) or 32 by 32 (B_LARGE_ICON).
	// The file manager's icon: the node's type's icon, else the generic icon of
	// its kind (file, folder, application).
	status_t GetTrackerIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const;
	static status_t GetTrackerIcon(const entry_ref* ref, BBitmap* icon,
		icon_size which = B_LARGE_ICON);
	// The icon of the node's type; B_ERROR when the theme has none.
	virtual status_t GetIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const;

	// Reads a text attribute (such as "charset") into a buffer of
	// B_MIME_TYPE_LENGTH bytes; a missing attribute gives B_ENTRY_NOT_FOUND.
	status_t ReadTextAttr(const char* name, char* text) const;
	status_t WriteTextAttr(const char* name, const char* text);

	BNodeInfo(const BNodeInfo&) = delete;
	BNodeInfo& operator=(const BNodeInfo&) = delete;

protected:
	BNode* mNode = nullptr;
	status_t mStatus = B_NO_INIT;
};
