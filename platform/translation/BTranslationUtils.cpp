#include "platform/translation/BTranslationUtils.h"

#include "platform/interface/BBitmap.h"

BBitmap* BTranslationUtils::GetBitmap(const char*) { return nullptr; }
BBitmap* BTranslationUtils::GetBitmap(uint32, int32) { return nullptr; }
BBitmap* BTranslationUtils::GetBitmap(uint32, const char*) { return nullptr; }
BBitmap* BTranslationUtils::GetBitmapFile(const char*) { return nullptr; }
BBitmap* BTranslationUtils::GetBitmapFromData(const void*, size_t) { return nullptr; }
