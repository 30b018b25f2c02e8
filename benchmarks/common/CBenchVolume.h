#pragma once
// Where bench_scan makes its trees: a loop-mounted ext4 image of its own in a
// private mount namespace (as root), or a folder on a file system that keeps
// user extended attributes. Either is removed when the object goes.
#include <sys/types.h>

#include <string>
#include <vector>

class CBenchVolume {
public:
	// Call before any thread starts: the loop mount is then seen by this
	// process alone and goes with it, even when the benchmark is killed.
	static void UsePrivateMounts();

	// An image of imageBytes with room for inodes files and folders, made and
	// mounted under parent.
	CBenchVolume(const std::string& parent, long long imageBytes, long inodes);
	// A folder made inside parent, on whatever file system parent is.
	explicit CBenchVolume(const std::string& parent);
	~CBenchVolume();

	// Runs a tool with its arguments as a list, all it writes dropped; true when
	// it exits with 0.
	static bool RunTool(std::vector<std::string> args);

	bool Ready() const { return mReady; }
	const std::string& Root() const { return mRoot; }
	dev_t Device() const;
	// What it is, for the report: "loop-mounted ext4 image" or the folder's file system.
	const std::string& Kind() const { return mKind; }

	CBenchVolume(const CBenchVolume&) = delete;
	CBenchVolume& operator=(const CBenchVolume&) = delete;

private:
	std::string mRoot;
	std::string mImage;
	std::string mKind;
	bool mMounted = false;
	bool mReady = false;
};
