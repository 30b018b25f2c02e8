#pragma once
// The program's resources. They are compiled into the executable as Qt
// resources ":/typewarden/<type>/<id>" and ":/typewarden/name/<name>", the
// type written as its four characters ("STmt").
#include <memory>
#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

class BFile;

class BResources {
public:
	BResources();
	explicit BResources(BFile* file, bool clobber = false);
	virtual ~BResources();

	// Succeeds for the running executable, which carries the resources; any
	// other file holds none (B_BAD_VALUE). clobber is refused (B_NOT_ALLOWED):
	// compiled-in resources cannot be rewritten.
	status_t SetTo(BFile* file, bool clobber = false);
	status_t InitCheck() const { return mStatus; }

	// The resource's bytes, owned by this object until it is destroyed or set
	// again, and their number through size; NULL when there is no such resource.
	const void* LoadResource(type_code type, int32 id, size_t* size);
	const void* LoadResource(type_code type, const char* name, size_t* size);
	bool HasResource(type_code type, int32 id);
	bool HasResource(type_code type, const char* name);

	BResources(const BResources&) = delete;
	BResources& operator=(const BResources&) = delete;

	// ":/typewarden/STmt/0" for ('STmt', 0).
	static std::string ResourcePath(type_code type, int32 id);
	static std::string ResourcePath(const char* name);

private:
	const void* Load(const std::string& path, size_t* size);

	status_t mStatus = B_NO_INIT;
	std::vector<std::unique_ptr<std::string>> mLoaded;
};
