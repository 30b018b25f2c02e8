#include "platform/storage/BNodeInfo.h"

#include <cstring>

#include "platform/storage/BNode.h"
#include "platform/support/TypeConstants.h"

namespace {

constexpr const char* TYPE_ATTR = "BEOS:TYPE";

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
	// A longer value is cut at the buffer; it can never be a valid type then,
	// so the cut text is still reported as illegal.
	ssize_t got = mNode->ReadAttr(name, B_MIME_TYPE, 0, text, B_MIME_TYPE_LENGTH - 1);
	if (got < 0)
		return static_cast<status_t>(got);
	// Tools that store the C string keep its NUL: drop it.
	while (got > 0 && text[got - 1] == '\0')
		got--;
	text[got] = '\0';
	return B_OK;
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

status_t BNodeInfo::SetType(const char* type)
{
	return WriteTextAttr(TYPE_ATTR, type);
}

status_t BNodeInfo::GetTrackerIcon(BBitmap* /*icon*/, icon_size /*which*/) const
{
	return B_ERROR;
}

status_t BNodeInfo::GetTrackerIcon(const entry_ref* /*ref*/, BBitmap* /*icon*/,
	icon_size /*which*/)
{
	return B_ERROR;
}

status_t BNodeInfo::GetIcon(BBitmap* /*icon*/, icon_size /*which*/) const
{
	return B_ERROR;
}
