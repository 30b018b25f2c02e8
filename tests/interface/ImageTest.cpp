// Pictures read the way start-up needs them: PNG and JPEG by their own
// decoder alone, the rest by Qt's search; the style's bar arrows read when
// first drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <string>

#include "platform/interface/BitmapPrivate.h"
#include "platform/interface/ProgramStyle.h"
#include "tests/common/TestApp.h"

namespace {

// A picture with something in it (half see-through where the kind of
// picture allows), in a file format's bytes.
QByteArray Encoded(const char* format, QImage::Format kind = QImage::Format_RGB32)
{
	QImage image(13, 7, QImage::Format_ARGB32);
	image.fill(Qt::white);
	QPainter painter(&image);
	painter.fillRect(2, 1, 5, 4, QColor(200, 30, 60));
	painter.fillRect(8, 2, 3, 3, QColor(20, 130, 60, 100));
	painter.end();
	image = image.convertToFormat(kind);
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, format);
	return bytes;
}

QImage Read(QByteArray bytes)
{
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::ReadOnly);
	return bitmap_private::read_image(&buffer);
}

}

TEST(Images, EveryFormatReadsAsQtReadsIt)
{
	test_app();
	const struct {
		const char* format;
		QImage::Format kind;
	} CASES[] = {
		{"png", QImage::Format_RGB32},
		{"png", QImage::Format_ARGB32},
		{"png", QImage::Format_Grayscale8},
		{"png", QImage::Format_Indexed8},
		{"jpeg", QImage::Format_RGB32},
		{"bmp", QImage::Format_RGB32},
		{"ppm", QImage::Format_RGB32},
	};
	for (const auto& test : CASES) {
		SCOPED_TRACE(std::string(test.format) + " of format " + std::to_string(test.kind));
		const QByteArray bytes = Encoded(test.format, test.kind);
		ASSERT_FALSE(bytes.isEmpty());
		const QImage image = Read(bytes);
		ASSERT_FALSE(image.isNull());
		EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32),
			QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32));
	}
	// A signature with nothing sound behind it, and no picture at all.
	EXPECT_TRUE(Read(Encoded("png").left(40)).isNull());
	EXPECT_TRUE(Read(QByteArray("\xff\xd8\xff not a picture")).isNull());
	EXPECT_TRUE(Read(QByteArray("no picture here")).isNull());
}

TEST(Images, TheBarArrowsAreTheStylesOwnWhenDrawn)
{
	test_app();
	const auto* style = dynamic_cast<const ProgramStyle*>(QApplication::style());
	ASSERT_NE(style, nullptr);
	for (QStyle::StandardPixmap which : {QStyle::SP_ToolBarHorizontalExtensionButton,
			 QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_MessageBoxWarning}) {
		SCOPED_TRACE(which);
		const QIcon icon = style->standardIcon(which);
		const QIcon own = style->baseStyle()->standardIcon(which);
		ASSERT_FALSE(own.isNull());
		EXPECT_FALSE(icon.isNull());
		EXPECT_EQ(icon.actualSize(QSize(16, 16)), own.actualSize(QSize(16, 16)));
		EXPECT_EQ(icon.pixmap(16).toImage(), own.pixmap(16).toImage());
	}
}
