/*
 * Keeps a path as given and cuts out its last component on demand, without asking the file system.
 */
#include "platform/storage/entry_ref.h"

entry_ref::entry_ref(const char* path)
{
	SetPath(path);
}

void entry_ref::SetPath(const char* path)
{
	mPath = path != nullptr ? path : "";
}

const char* entry_ref::Name() const
{
	size_t slash = mPath.rfind('/');
	// The root is nothing but its slash, so it comes back whole.
	if (slash == std::string::npos || mPath.size() == 1)
		return mPath.c_str();
	return mPath.c_str() + slash + 1;
}
