#pragma once
// What an application file says of itself: its signature ("BEOS:APP_SIG") and
// the types it supports ("BEOS:FILE_TYPES", one type per line).
#include "platform/storage/BNodeInfo.h"

class BFile;
class BMessage;

class BAppFileInfo : public BNodeInfo {
public:
	BAppFileInfo();
	explicit BAppFileInfo(BFile* file);
	~BAppFileInfo() override;

	status_t SetTo(BFile* file);

	// Into a buffer of B_MIME_TYPE_LENGTH bytes; B_ENTRY_NOT_FOUND without one.
	status_t GetSignature(char* signature) const;
	status_t SetSignature(const char* signature);
	// Replaces the strings "types" of the message with the supported types, in
	// their order; B_ENTRY_NOT_FOUND when the file declares none.
	status_t GetSupportedTypes(BMessage* types) const;
	status_t SetSupportedTypes(const BMessage* types);

	// The application's own icon (of its signature, else the executable icon).
	status_t GetIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const override;
	// The icon the application shows for a type it supports.
	status_t GetIconForType(const char* type, BBitmap* icon, icon_size which = B_LARGE_ICON) const;
};
