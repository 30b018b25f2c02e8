#pragma once
// An open folder: its entries one by one, and what it contains.
#include <memory>
#include <string>

#include "platform/storage/AttrSource.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BNode.h"

struct ListingRecord;

class BDirectory : public BNode {
public:
	BDirectory();
	explicit BDirectory(const char* path);
	explicit BDirectory(const entry_ref* ref);
	explicit BDirectory(const BEntry* entry);
	BDirectory(const BDirectory* dir, const char* path);
	~BDirectory() override;

	status_t SetTo(const char* path);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset() override;

	// The folder's own entry.
	status_t GetEntry(BEntry* entry) const;
	// The next entry, "." and ".." left out; links are followed only when traverse
	// is true. B_ENTRY_NOT_FOUND at the end.
	status_t GetNextEntry(BEntry* entry, bool traverse = false);
	status_t GetNextRef(entry_ref* ref);
	status_t Rewind();
	int32 CountEntries();

	// Whether the folder holds an entry of that name (or relative path) and
	// flavour (B_FILE_NODE, B_DIRECTORY_NODE, B_SYMLINK_NODE, B_ANY_NODE);
	// links are not followed.
	bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
	bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;
	// The stat of an entry of this folder (or a relative path); links are not followed.
	status_t GetStatFor(const char* path, struct stat* st) const;
	// Makes a folder inside this one; dir (may be null) is set to it.
	status_t CreateDirectory(const char* path, BDirectory* dir);
	status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
	bool IsRootDirectory() const;

	// Where the attributes of an entry of this folder are read without opening
	// it (the entry must be one of the folder's; see AttrSource).
	AttrSource AttrsOf(const BEntry* entry) const;
	// Opens an entry of this folder (or a relative path) with open(2) flags,
	// looked up inside the open folder; a descriptor the caller closes, or -1
	// with errno.
	int OpenIn(const char* path, int flags) const;

	// The absolute path of the folder, "" when unset.
	const char* Path() const { return mPath.c_str(); }

private:
	status_t OpenDirectory(const BNode* dir, const char* path);
	// The next record of the listing, read a buffer at a time; null at the end.
	const ListingRecord* NextRecord(status_t* status);

	std::string mPath;
	// The listing is read straight from the node's descriptor: no second
	// descriptor, no stat and no seek per folder, as a DIR stream costs.
	std::unique_ptr<char[]> mListing;
	size_t mListed = 0;
	size_t mRead = 0;
	bool mListingStarted = false;
};

// Makes every missing folder of the path.
status_t create_directory(const char* path, mode_t mode);
