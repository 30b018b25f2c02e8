/*
 * Reads a resource of the running executable into a heap buffer that outlives the local file and
 * resource objects.
 */
#include "common/CAppFiles.h"

#include <cstring>
#include <new>

#include "platform/storage/BFile.h"
#include "platform/storage/BResources.h"

CAppFiles* GAppFiles = nullptr;

char* CAppFiles::ExecutableResource(type_code type, int32 id, size_t* length)
{
	BFile file("/proc/self/exe", B_READ_ONLY);
	BResources resources;
	if (file.InitCheck() != B_OK || resources.SetTo(&file, false) != B_OK)
		return nullptr;
	size_t size = 0;
	const void* data = resources.LoadResource(type, id, &size);
	if (data == nullptr)
		return nullptr;
	// The extra byte holds the NUL: a resource of 5 bytes takes 6, and *length still gets 5.
	char* copy = new (std::nothrow) char[size + 1];
	if (copy == nullptr)
		return nullptr;
	std::memcpy(copy, data, size);
	copy[size] = '\0';
	if (length != nullptr)
		*length = size;
	return copy;
}
