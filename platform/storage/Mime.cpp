// Identification of files by the desktop's type database.
#include "platform/storage/Mime.h"

#include <cstring>
#include <string>

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BFile.h"
#include "platform/storage/BNodeInfo.h"
#include "platform/storage/MimeCache.h"

namespace {

// What the database says when it knows nothing: no type is better than that.
constexpr const char* UNKNOWN_TYPE = "application/octet-stream";

// The shared cache where there is one (no lock: every walking thread asks at
// once); else QMimeDatabase, whose instances share one lock.
std::string TypeOf(const char* path, BFile* file)
{
	if (const MimeCache* cache = MimeCache::Shared()) {
		const char* slash = std::strrchr(path, '/');
		return cache->TypeOf(slash != nullptr ? slash + 1 : path,
			[file](char* buffer, size_t size) { return file->ReadAt(0, buffer, size); });
	}
	QMimeDatabase database;
	return database.mimeTypeForFile(QString::fromLocal8Bit(path)).name().toStdString();
}

// written gets the type written, "" for none.
status_t IdentifyFile(const char* path, bool force, char* written)
{
	written[0] = '\0';
	BFile file(path, B_READ_ONLY);
	BNodeInfo info(&file);
	if (info.InitCheck() != B_OK)
		return info.InitCheck();
	char type[B_MIME_TYPE_LENGTH];
	status_t status = info.GetType(type);
	if (status != B_OK)
		return status;
	if (type[0] != '\0' && !force)
		return B_OK;
	std::string found = TypeOf(path, &file);
	if (found.empty() || found == UNKNOWN_TYPE)
		return B_OK;
	status = force ? info.SetType(found.c_str()) : info.SetNewType(found.c_str());
	// A type another process wrote since it was read is kept; a stored
	// empty value is no type.
	if (status == B_FILE_EXISTS) {
		status = info.GetType(type);
		if (status != B_OK || type[0] != '\0')
			return status;
		status = info.SetType(found.c_str());
	}
	if (status == B_OK)
		std::strcpy(written, found.c_str());
	return status;
}

status_t IdentifyTree(const BEntry& folder, bool force)
{
	BDirectory dir(&folder);
	if (dir.InitCheck() != B_OK)
		return dir.InitCheck();
	BEntry entry;
	char written[B_MIME_TYPE_LENGTH];
	while (dir.GetNextEntry(&entry, false) == B_OK) {
		if (entry.IsDirectory())
			IdentifyTree(entry, force);
		else if (entry.IsFile())
			IdentifyFile(entry.Path(), force, written);
	}
	return B_OK;
}

}  // namespace

status_t update_mime_info(const char* path, int recursive, int /*synchronous*/, int force)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	BEntry entry(path, false);
	if (entry.InitCheck() != B_OK)
		return entry.InitCheck();
	char written[B_MIME_TYPE_LENGTH];
	if (entry.IsFile())
		return IdentifyFile(entry.Path(), force != 0, written);
	if (entry.IsDirectory() && recursive != 0)
		return IdentifyTree(entry, force != 0);
	return entry.Exists() ? B_OK : B_ENTRY_NOT_FOUND;
}

status_t identify_untyped_file(const char* path, char* written)
{
	if (path == nullptr || written == nullptr)
		return B_BAD_VALUE;
	written[0] = '\0';
	const BEntry entry(path, false);
	if (entry.InitCheck() != B_OK)
		return entry.InitCheck();
	return entry.IsFile() ? IdentifyFile(entry.Path(), false, written) : B_OK;
}
