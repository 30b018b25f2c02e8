#pragma once
// An absolute path, cleaned of ".", ".." and repeated slashes.
#include <string>

#include "platform/storage/StorageDefs.h"
#include "platform/storage/entry_ref.h"

class BDirectory;
class BEntry;


class BPath {
public:
	BPath();
	explicit BPath(const char* path, const char* leaf = nullptr, bool normalize = false);
	BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
	explicit BPath(const BEntry* entry);
	BPath(const BPath& other) = default;
	BPath& operator=(const BPath& other) = default;
	~BPath();

	// A relative path is taken from the current folder; leaf, when given, is
	// appended. normalize is accepted for the API: paths are always cleaned.
	status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
	status_t SetTo(const BDirectory* dir, const char* leaf = nullptr, bool normalize = false);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const entry_ref* ref);
	void Unset();
	status_t InitCheck() const { return mStatus; }

	status_t Append(const char* path, bool normalize = false);
	// NULL while unset.
	const char* Path() const;
	const char* Leaf() const;
	status_t GetParent(BPath* parent) const;

	bool operator==(const BPath& other) const { return mPath == other.mPath; }
	bool operator==(const char* path) const;
	bool operator!=(const BPath& other) const { return mPath != other.mPath; }

	// Cleans an absolute path: "//" and "." dropped, ".." taken back.
	static std::string Clean(const std::string& path);

private:
	std::string mPath;
	status_t mStatus = B_NO_INIT;
};
