#pragma once
// A named place in the file system, which need not exist; its folder must.
#include <string>

#include "platform/storage/BStatable.h"
#include "platform/storage/StorageDefs.h"
#include "platform/storage/entry_ref.h"

class BDirectory;
class BPath;

class BEntry : public BStatable {
public:
	BEntry();
	// traverse: a symbolic link is replaced by what it points to; otherwise the
	// entry is the link itself.
	explicit BEntry(const char* path, bool traverse = false);
	BEntry(const BDirectory* dir, const char* path, bool traverse = false);
	explicit BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const BEntry& other);
	BEntry& operator=(const BEntry& other);
	~BEntry() override;

	status_t SetTo(const char* path, bool traverse = false);
	// A relative path is taken inside dir; an absolute one stands alone.
	status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	void Unset();
	status_t InitCheck() const { return mStatus; }

	bool Exists() const;
	status_t GetPath(BPath* path) const;
	status_t GetRef(entry_ref* ref) const;
	status_t GetParent(BEntry* parent) const;
	status_t GetParent(BDirectory* parent) const;
	// Copies the name into a buffer of B_FILE_NAME_LENGTH bytes.
	status_t GetName(char* buffer) const;
	const char* Name() const;
	// The absolute path, "" when unset.
	const char* Path() const { return mPath.c_str(); }

	status_t Remove();
	status_t Rename(const char* newName, bool clobber = false);

	status_t GetStat(struct stat* st) const override;
	bool IsFile() const override;
	bool IsDirectory() const override;
	bool IsSymLink() const override;

	bool operator==(const BEntry& other) const;
	bool operator!=(const BEntry& other) const { return !(*this == other); }

private:
	friend class BDirectory;
	// Set from a folder listing: the kind read there saves a stat per entry.
	void SetFromListing(const std::string& dirPath, const char* name, unsigned char kind);
	enum { KIND_UNKNOWN = 0 };

	std::string mPath;
	status_t mStatus = B_NO_INIT;
	unsigned char mKind = KIND_UNKNOWN;
};
