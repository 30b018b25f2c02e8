/*
 * Loads bitmaps from Qt resources, files or memory. The lookups by name, by type and number, and
 * by file path go through DecodeFile to GetBitmapFromData, where the decoding is done. A missing,
 * empty or undecodable image gives a null pointer.
 */
#include "platform/translation/BTranslationUtils.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>

#include "platform/interface/BBitmap.h"
#include "platform/interface/BitmapPrivate.h"

namespace {

QString ResourcePath(const char* kind, const QString& key)
{
	return QStringLiteral(":/typewarden/%1/%2").arg(QLatin1String(kind), key);
}

QString TypeName(uint32 type)
{
	// Takes the four bytes from the highest down: 0x49434F4E becomes "ICON".
	char name[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), '\0'};
	return QString::fromLatin1(name);
}


BBitmap* DecodeFile(const QString& path)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return nullptr;
	// The temporary array from readAll lives until the call returns, so the pointer into it stays
	// valid while decoding.
	return BTranslationUtils::GetBitmapFromData(file.readAll().constData(), file.size());
}

}

BBitmap* BTranslationUtils::GetBitmap(const char* name)
{
	if (name == nullptr || *name == '\0')
		return nullptr;
	const QString key = QString::fromUtf8(name);
	BBitmap* bitmap = DecodeFile(ResourcePath("name", key));
	if (bitmap == nullptr)
		return nullptr;
	// The finer copy goes with it only when it is exactly twice the size, as
	// the drawing takes it to be.
	BBitmap* detail = DecodeFile(ResourcePath("name", key + QStringLiteral("@2x")));
	// Bounds run from 0 to the last pixel, hence the extra 1: 16 pixels have a width of 15, and 32
	// pixels one of 31, which is 2 * 15 + 1.
	if (detail != nullptr && detail->Bounds().Width() == 2 * bitmap->Bounds().Width() + 1
			&& detail->Bounds().Height() == 2 * bitmap->Bounds().Height() + 1)
		bitmap->SetDetail(detail);
	else
		delete detail;
	return bitmap;
}

BBitmap* BTranslationUtils::GetBitmap(uint32 type, int32 id)
{
	return DecodeFile(QStringLiteral(":/typewarden/%1/%2").arg(TypeName(type)).arg(id));
}

BBitmap* BTranslationUtils::GetBitmap(uint32, const char* name)
{
	// The type is ignored; named images are found by name alone.
	return GetBitmap(name);
}

BBitmap* BTranslationUtils::GetBitmapFile(const char* path)
{
	return path != nullptr ? DecodeFile(QString::fromUtf8(path)) : nullptr;
}

BBitmap* BTranslationUtils::GetBitmapFromData(const void* data, size_t length)
{
	if (data == nullptr || length == 0)
		return nullptr;
	// Wraps the caller's bytes without copying them, so they must stay in place until the decoding
	// is done.
	QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(data),
		static_cast<qsizetype>(length));
	QBuffer buffer(&bytes);
	if (!buffer.open(QIODevice::ReadOnly))
		return nullptr;
	QImage image = bitmap_private::read_image(&buffer);
	// Targa carries no signature, so it is tried by name when nothing else fits.
	if (image.isNull())
		image = QImage::fromData(bytes, "TGA");
	return image.isNull() ? nullptr : bitmap_private::from_image(image);
}
