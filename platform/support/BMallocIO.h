#pragma once
// A growable stream in memory.
#include <vector>

#include "platform/support/BPositionIO.h"

class BMallocIO : public BPositionIO {
public:
	BMallocIO();
	~BMallocIO() override;

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

	// The bytes written so far; BufferLength() of them.
	const void* Buffer() const { return mData.data(); }
	size_t BufferLength() const { return mData.size(); }

private:
	std::vector<char> mData;
	off_t mPosition = 0;
};
