#pragma once
// Pictures among the program's resources and in files, decoded into
// B_RGBA32 bitmaps (JPEG, PNG, Targa and the other formats the desktop reads).
#include "platform/support/SupportDefs.h"

class BBitmap;

class BTranslationUtils {
public:
	// The resource ":/typewarden/name/<name>"; null when it is missing or
	// cannot be decoded. A resource "<name>@2x" of twice the pixels each way
	// comes with it as its detail (BBitmap::SetDetail), drawn on a scaled
	// screen. The caller owns the bitmap.
	static BBitmap* GetBitmap(const char* name);
	static BBitmap* GetBitmap(uint32 type, int32 id);
	static BBitmap* GetBitmap(uint32 type, const char* name);
	static BBitmap* GetBitmapFile(const char* path);
	// Decodes a picture held in memory.
	static BBitmap* GetBitmapFromData(const void* data, size_t length);
};
