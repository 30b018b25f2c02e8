#pragma once
// The trees bench_scan walks: files spread evenly over top folders and their
// subfolders, or over chains of folders one inside the other, made by several
// threads at once (one open, the attributes and one close per file).
#include <string>

class CBenchTree {
public:
	enum TKind {
		// Every file "text/plain": no findings.
		CLEAN,
		// Every file a finding: eleven illegal types and untyped files, in turn.
		FINDINGS,
		// Plain files, and every tenth file an application whose signature and
		// one of whose supported types are illegal.
		APPLICATIONS,
		// Every file "text/plain", in chains of folders one inside the other.
		DEEP
	};
	static constexpr int ILLEGAL_TYPES = 11;
	static constexpr int APPLICATION_EVERY = 10;

	CBenchTree(const std::string& root, TKind kind, long files, long folders);
	// A DEEP tree: chains of depth folders each, named by their level padded
	// with "-" to nameLength characters.
	CBenchTree(const std::string& root, long files, long chains, int depth, int nameLength);

	// Makes the tree; false when a folder or file could not be made.
	bool Make(int threads) const;
	// The findings a scan with every check on (and no identification) reports.
	long ExpectedFindings() const;
	// The number of groups those findings make.
	long ExpectedGroups() const;

	const std::string& Root() const { return mRoot; }
	long Files() const { return mFiles; }
	long Folders() const { return mFolders; }
	TKind Kind() const { return mKind; }
	// What the tree is, for the report.
	std::string Name() const;
	static const char* Name(TKind kind);

private:
	std::string FolderPath(long index) const;
	// The files of a folder, made in its open descriptor.
	bool MakeFiles(int dir, long folder) const;
	bool MakeFolder(long folder) const;
	bool MakeChain(long chain) const;

	std::string mRoot;
	TKind mKind;
	long mFiles;
	long mFolders;
	long mTops;
	int mDepth = 0;
	int mNameLength = 0;
};
