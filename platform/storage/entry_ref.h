#pragma once
// A reference to a file system entry: here simply its absolute path.
#include <string>

class entry_ref {
public:
	entry_ref() = default;
	explicit entry_ref(const char* path);

	// The absolute path; "" for an unset reference.
	const char* Path() const { return mPath.c_str(); }
	// The last component of the path ("" for an unset reference, "/" for the root).
	const char* Name() const;
	void SetPath(const char* path);

	bool operator==(const entry_ref& other) const { return mPath == other.mPath; }
	bool operator!=(const entry_ref& other) const { return mPath != other.mPath; }

private:
	std::string mPath;
};
