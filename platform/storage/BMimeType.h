#pragma once
// A MIME type string: its syntax test and what the desktop knows of it.
#include <string>

#include "platform/storage/Mime.h"

class BBitmap;

class BMimeType {
public:
	BMimeType();
	explicit BMimeType(const char* type);
	virtual ~BMimeType();

	// B_BAD_VALUE for a string that fails IsValid.
	status_t SetTo(const char* type);
	void Unset();
	status_t InitCheck() const { return mStatus; }
	// NULL while unset.
	const char* Type() const;

	bool IsValid() const;
	bool IsSupertypeOnly() const;
	status_t GetSupertype(BMimeType* supertype) const;
	bool operator==(const BMimeType& other) const;
	bool operator==(const char* type) const;

	// The icon of the type from the desktop's icon theme; B_ERROR when it has none.
	status_t GetIcon(BBitmap* icon, icon_size which) const;
	// The desktop's description of the type ("PNG image"), into B_MIME_TYPE_LENGTH bytes.
	status_t GetShortDescription(char* description) const;

	// A top-level name alone, or top-level name, "/", subtype name. Each name
	// starts with a letter or digit, goes on with letters, digits and
	// ! # $ & - ^ _ . + and is at most 127 bytes; the whole at most 239.
	static bool IsValid(const char* type);

private:
	std::string mType;
	status_t mStatus = B_NO_INIT;
};
