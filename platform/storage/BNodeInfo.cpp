#include "platform/storage/BNodeInfo.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/storage/AttrSource.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BNode.h"
#include "platform/storage/IconTheme.h"
#include "platform/support/TypeConstants.h"

namespace {

constexpr const char* TYPE_ATTR = "BEOS:TYPE";

// A text read into B_MIME_TYPE_LENGTH - 1 bytes (got: its length or a status)
// made a C string. A longer value was cut at the buffer; it can never be a
// valid type then, so the cut text is still reported as illegal.
status_t EndText(ssize_t got, char* text)
{
	if (got < 0)
		return static_cast<status_t>(got);
	// Tools that store the C string keep its NUL: drop it.
	while (got > 0 && text[got - 1] == '\0')
		got--;
	text[got] = '\0';
	return B_OK;
}

}  // namespace

BNodeInfo::BNodeInfo() = default;

BNodeInfo::BNodeInfo(BNode* node)
{
	SetTo(node);
}

BNodeInfo::~BNodeInfo() = default;

status_t BNodeInfo::SetTo(BNode* node)
{
	mNode = nullptr;
	if (node == nullptr)
		return mStatus = B_BAD_VALUE;
	if (node->InitCheck() != B_OK)
		return mStatus = node->InitCheck();
	mNode = node;
	return mStatus = B_OK;
}

status_t BNodeInfo::ReadTextAttr(const char* name, char* text) const
{
	if (mStatus != B_OK)
		return mStatus;
	if (text == nullptr)
		return B_BAD_VALUE;
	text[0] = '\0';
	return EndText(mNode->ReadAttr(name, B_MIME_TYPE, 0, text, B_MIME_TYPE_LENGTH - 1), text);
}

status_t BNodeInfo::WriteTextAttr(const char* name, const char* text)
{
	if (mStatus != B_OK)
		return mStatus;
	if (text == nullptr || text[0] == '\0') {
		status_t status = mNode->RemoveAttr(name);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	size_t length = strlen(text);
	if (length >= static_cast<size_t>(B_MIME_TYPE_LENGTH))
		return B_BAD_VALUE;
	ssize_t put = mNode->WriteAttr(name, B_MIME_TYPE, 0, text, length);
	return put < 0 ? static_cast<status_t>(put) : B_OK;
}

status_t BNodeInfo::GetType(char* type) const
{
	status_t status = ReadTextAttr(TYPE_ATTR, type);
	// No type attribute is an untyped file, not a failure.
	return status == B_ENTRY_NOT_FOUND ? B_OK : status;
}

status_t BNodeInfo::GetTypeOf(const BDirectory* folder, const BEntry* entry, char* type)
{
	if (entry == nullptr || type == nullptr)
		return B_BAD_VALUE;
	if (entry->InitCheck() != B_OK)
		return entry->InitCheck();
	type[0] = '\0';
	AttrSource source = folder != nullptr ? folder->AttrsOf(entry)
		: AttrSource::InFolder(-1, entry->Name(), entry->Path());
	std::string attr = BNode::AttrName(TYPE_ATTR);
	status_t status = EndText(source.GetStart(attr.c_str(), type, B_MIME_TYPE_LENGTH - 1), type);
	return status == B_ENTRY_NOT_FOUND ? B_OK : status;
}

status_t BNodeInfo::SetType(const char* type)
{
	return WriteTextAttr(TYPE_ATTR, type);
}

status_t BNodeInfo::SetNewType(const char* type)
{
	if (mStatus != B_OK)
		return mStatus;
	if (type == nullptr || type[0] == '\0' || strlen(type) >= size_t(B_MIME_TYPE_LENGTH))
		return B_BAD_VALUE;
	ssize_t put = mNode->WriteNewAttr(TYPE_ATTR, B_MIME_TYPE, type, strlen(type));
	return put < 0 ? static_cast<status_t>(put) : B_OK;
}

// The file manager's icon: the type's own, else the icon of what the node is.
status_t BNodeInfo::GetTrackerIcon(BBitmap* icon, icon_size which) const
{
	if (mStatus != B_OK)
		return mStatus;
	if (GetIcon(icon, which) == B_OK)
		return B_OK;
	struct stat st, parent;
	if (mNode->GetStat(&st) != B_OK)
		return B_ERROR;
	std::vector<std::string> names;
	if (S_ISDIR(st.st_mode)) {
		// A folder that is the root of a mounted volume looks like a drive.
		bool isMount = stat((mNode->NodePath() + "/..").c_str(), &parent) == 0
			&& (parent.st_dev != st.st_dev || parent.st_ino == st.st_ino);
		if (isMount)
			names.push_back("drive-harddisk");
		names.push_back("folder");
	} else if (st.st_mode & S_IXUSR) {
		names.push_back("application-x-executable");
	}
	names.push_back("text-x-generic");
	names.push_back("unknown");
	return IconTheme::FillIcon(names, icon, which);
}

status_t BNodeInfo::GetTrackerIcon(const entry_ref* ref, BBitmap* icon, icon_size which)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	BNode node(ref);
	BNodeInfo info(&node);
	return info.GetTrackerIcon(icon, which);
}

status_t BNodeInfo::GetIcon(BBitmap* icon, icon_size which) const
{
	char type[B_MIME_TYPE_LENGTH];
	status_t status = GetType(type);
	if (status != B_OK)
		return status;
	return IconTheme::FillIcon(IconTheme::NamesForType(type), icon, which);
}
