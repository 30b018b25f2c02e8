/*
 * Hands out copies of resources compiled into the program, once SetTo has accepted the running
 * executable's own file. A lookup turns a type and id, or a name, into a Qt resource path; Load
 * copies the bytes into mLoaded, while the HasResource overloads only test that the path exists.
 * Until SetTo succeeds, lookups give null or false.
 */
#include "platform/storage/BResources.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QResource>
#include <QString>

#include "platform/storage/BFile.h"

namespace {

constexpr const char* RESOURCE_ROOT = ":/typewarden/";

// Compares device and inode, so another path to the same file, such as a hard link, also matches.
bool IsRunningExecutable(const BFile* file)
{
	struct stat fileStat, selfStat;
	return file->GetStat(&fileStat) == B_OK && stat("/proc/self/exe", &selfStat) == 0
		&& fileStat.st_dev == selfStat.st_dev && fileStat.st_ino == selfStat.st_ino;
}

}  // namespace

BResources::BResources() = default;

BResources::BResources(BFile* file, bool clobber)
{
	SetTo(file, clobber);
}

BResources::~BResources() = default;

status_t BResources::SetTo(BFile* file, bool clobber)
{
	mLoaded.clear();
	if (file == nullptr || file->InitCheck() != B_OK)
		return mStatus = B_BAD_VALUE;
	if (clobber)
		return mStatus = B_NOT_ALLOWED;
	if (!IsRunningExecutable(file))
		return mStatus = B_BAD_VALUE;
	return mStatus = B_OK;
}

std::string BResources::ResourcePath(type_code type, int32 id)
{
	std::string path = RESOURCE_ROOT;
	// Highest byte first: 'STmt' is 0x53546d74, and shifts 24, 16, 8 and 0 give S, T, m and t on
	// any byte order.
	for (int shift = 24; shift >= 0; shift -= 8)
		path += static_cast<char>((type >> shift) & 0xff);
	return path + "/" + std::to_string(id);
}

std::string BResources::ResourcePath(const char* name)
{
	return std::string(RESOURCE_ROOT) + "name/" + name;
}

const void* BResources::Load(const std::string& path, size_t* size)
{
	if (mStatus != B_OK)
		return nullptr;
	QResource resource(QString::fromStdString(path));
	if (!resource.isValid())
		return nullptr;
	QByteArray bytes = resource.uncompressedData();
	// Each copy sits in its own heap string, so pointers handed out earlier stay valid when the
	// vector grows.
	mLoaded.push_back(std::make_unique<std::string>(bytes.constData(), bytes.size()));
	if (size != nullptr)
		*size = mLoaded.back()->size();
	return mLoaded.back()->data();
}

const void* BResources::LoadResource(type_code type, int32 id, size_t* size)
{
	return Load(ResourcePath(type, id), size);
}

const void* BResources::LoadResource(type_code type, const char* name, size_t* size)
{
	(void)type;
	if (name == nullptr)
		return nullptr;
	return Load(ResourcePath(name), size);
}

bool BResources::HasResource(type_code type, int32 id)
{
	return mStatus == B_OK && QResource(QString::fromStdString(ResourcePath(type, id))).isValid();
}

bool BResources::HasResource(type_code /*type*/, const char* name)
{
	return mStatus == B_OK && name != nullptr
		&& QResource(QString::fromStdString(ResourcePath(name))).isValid();
}
