/*
 * Joins a file system node with the positioned reading and writing of BPositionIO, so an open file
 * can be passed wherever either base is expected. Opening comes first, by constructor or SetTo;
 * the transfer calls then work on the descriptor held by BNode.
 */
#pragma once
// A regular file, read and written through its position.
#include "platform/storage/BNode.h"
#include "platform/support/BPositionIO.h"

class BFile : public BNode, public BPositionIO {
public:
	BFile();
	BFile(const char* path, uint32 openMode);
	BFile(const entry_ref* ref, uint32 openMode);
	BFile(const BEntry* entry, uint32 openMode);
	BFile(const BDirectory* dir, const char* path, uint32 openMode);
	~BFile() override;

	// openMode: B_READ_ONLY, B_WRITE_ONLY or B_READ_WRITE, with B_CREATE_FILE,
	// B_ERASE_FILE, B_FAIL_IF_EXISTS, B_OPEN_AT_END. A folder is refused.
	status_t SetTo(const char* path, uint32 openMode);
	status_t SetTo(const entry_ref* ref, uint32 openMode);
	status_t SetTo(const BEntry* entry, uint32 openMode);
	status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);
	void Unset() override;

	bool IsReadable() const;
	bool IsWritable() const;

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;
	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

private:
	// Shared end of the SetTo overloads; dir is null when the path stands alone.
	status_t OpenFile(const BNode* dir, const char* path, uint32 openMode);

	// The openMode of the file now open, 0 when there is none; IsReadable and IsWritable take the
	// access from it.
	uint32 mMode = 0;
};
