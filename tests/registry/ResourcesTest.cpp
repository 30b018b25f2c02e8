// The compiled-in resources: every one reachable by type and id and by name,
// the presets with their exact figures, the pictures readable by Qt.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/BuildConfig.h"
#include "platform/app/BMessage.h"
#include "platform/interface/GraphicsDefs.h"
#include "tests/common/ScaleTwo.h"

namespace {

// A missing path and an empty resource both come back as an empty string, so a test that must tell
// them apart checks existence first.
std::string Resource(const std::string& path)
{
	QFile file(QString::fromStdString(":/typewarden/" + path));
	if (!file.open(QIODevice::ReadOnly))
		return std::string();
	const QByteArray data = file.readAll();
	return std::string(data.constData(), static_cast<size_t>(data.size()));
}

// Splits at each NUL, and the last string must have its terminator as well: "a\0b\0" gives a and
// b, while "a\0b" gives an empty vector. A cut-off resource therefore fails the callers' count
// checks instead of passing with a shortened last string.
std::vector<std::string> Strings(const std::string& data)
{
	std::vector<std::string> strings;
	for (size_t position = 0; position < data.size(); ) {
		const size_t end = data.find('\0', position);
		if (end == std::string::npos)
			return {};
		strings.push_back(data.substr(position, end - position));
		position = end + 1;
	}
	return strings;
}

// Builds the value from the highest byte down, so the data is read as little-endian whatever the
// host's order: 05 00 00 00 gives 5. The cast keeps a byte above 127 from being sign-extended over
// the bits already collected. Nothing checks the range; four bytes must exist from the offset on.
uint32_t Int32At(const std::string& data, size_t offset)
{
	uint32_t value = 0;
	for (int i = 3; i >= 0; i--)
		value = value << 8 | static_cast<unsigned char>(data[offset + static_cast<size_t>(i)]);
	return value;
}

}

TEST(Resources, EveryResourceByIdAndByName)
{
	// A sizeof of a literal counts its closing NUL, which the stored strings carry too. The icons
	// take one byte per pixel: 32 * 32 = 1024 and 16 * 16 = 256.
	const struct {
		const char* id;
		const char* name;
		size_t size;	// 0: not fixed
	} resources[] = {
		{"MIMS/1", "BEOS:APP_SIG", sizeof("application/x-vnd.korvath.typewarden")},
		{"APPF/1", "BEOS:APP_FLAGS", 4},
		{"APPV/1", "BEOS:APP_VERSION", 0},
		{"ICON/101", "BEOS:L:STD_ICON", 1024},
		{"MICN/101", "BEOS:M:STD_ICON", 256},
		{"MSGG/1", "BEOS:FILE_TYPES", 0},
		{"MIMS/2", "BEOS:TYPE", sizeof("application/x-vnd.Be-elfexecutable")},
		{"bits/1", "ImgBackground", 0},
		{"bits/2", "ImgBusyBar", 838},
		{"bits/3", "ImgBackground@2x", 0},
		{"bits/4", "ImgBusyBar@2x", 3142},
		{"STmt/0", "Preset registered MIME-Types", 9250},
		{"STco/0", "Preset Conversion Rules", 612},
	};
	for (const auto& resource : resources) {
		SCOPED_TRACE(resource.id);
		// Without this check a resource missing under both its id and its name would compare
		// equal, as two empty strings.
		ASSERT_TRUE(QFile::exists(QString(":/typewarden/") + resource.id));
		const std::string byId = Resource(resource.id);
		EXPECT_EQ(byId, Resource(std::string("name/") + resource.name));
		if (resource.size != 0) {
			EXPECT_EQ(byId.size(), resource.size);
		}
	}
	// The NUL is appended as a character because a std::string made from a literal stops at the
	// first NUL.
	EXPECT_EQ(Resource("MIMS/1"), std::string("application/x-vnd.korvath.typewarden") + '\0');
	EXPECT_EQ(Resource("MIMS/2"), std::string("application/x-vnd.Be-elfexecutable") + '\0');
	EXPECT_EQ(Int32At(Resource("APPF/1"), 0), 0u);
}

TEST(Resources, VersionInfo)
{
	const std::string version = Resource("APPV/1");
	// Five 4-byte numbers fill the first 20 bytes. This guard keeps Int32At inside the data and
	// leaves something for the strings read from offset 20.
	ASSERT_GT(version.size(), 20u);
	const uint32_t expected[] = {PROGRAM_VERSION_MAJOR, PROGRAM_VERSION_MIDDLE,
		PROGRAM_VERSION_MINOR, 5, 0};
	for (size_t i = 0; i < 5; i++)
		EXPECT_EQ(Int32At(version, i * 4), expected[i]) << "field " << i;
	const std::vector<std::string> texts = Strings(version.substr(20));
	ASSERT_EQ(texts.size(), 2u);
	EXPECT_EQ(texts[0], std::string("v") + PROGRAM_VERSION + " - X86");
	EXPECT_FALSE(texts[1].empty());
}

TEST(Resources, SupportedTypesAreAnEmptyMessage)
{
	const std::string flattened = Resource("MSGG/1");
	ASSERT_FALSE(flattened.empty());
	// The message starts with another code and a leftover field, so an Unflatten that reported
	// success without replacing the contents would fail both checks below.
	BMessage message('xxxx');
	message.AddString("stale", "value");
	ASSERT_EQ(message.Unflatten(flattened.data()), B_OK);
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.what, 0u);
}

TEST(Resources, PresetTypesFigures)
{
	const std::vector<std::string> lines = Strings(Resource("STmt/0"));
	// Eight group headings plus the 354 types counted below make 362.
	ASSERT_EQ(lines.size(), 362u);
	const std::vector<std::pair<std::string, size_t>> expected = {
		{"### application|2000-09-11", 245}, {"### audio|2000-08-11", 18},
		{"### image|2000-06-09", 23}, {"### message|1999-09-07", 8},
		{"### model|2000-05-09", 10}, {"### multipart|1998-09-02", 13},
		{"### text|2000-08-14", 30}, {"### video|2000-06-22", 7}};
	std::vector<std::pair<std::string, size_t>> found;
	std::string previous;
	for (const std::string& line : lines) {
		SCOPED_TRACE(line);
		if (line.compare(0, 4, "### ") == 0) {
			found.push_back({line, 0});
			// The order is checked within one group only. An empty string sorts before every name,
			// so the first type after a heading passes.
			previous.clear();
			continue;
		}
		ASSERT_FALSE(found.empty());
		found.back().second++;
		// name|YYYY-MM-DD, names ascending, no date after the top-level one's.
		const size_t bar = line.rfind('|');
		ASSERT_NE(bar, std::string::npos);
		const std::string name = line.substr(0, bar);
		const std::string date = line.substr(bar + 1);
		ASSERT_EQ(date.size(), 10u);
		EXPECT_TRUE(date[4] == '-' && date[7] == '-');
		// Dates written year first compare correctly as text. The heading's own date is its last
		// ten characters: "### audio|2000-08-11" allows nothing later than 2000-08-11.
		EXPECT_LE(date, found.back().first.substr(found.back().first.size() - 10));
		// Strictly less, so a duplicate name fails too. The comparison goes by bytes, which puts
		// capitals before small letters and EDI-Consent ahead of activemessage.
		EXPECT_LT(previous, name);
		previous = name;
	}
	EXPECT_EQ(found, expected);

	const char* quoted[] = {"octet-stream|1994-10-19", "zip|1994-10-19", "jpeg|2000-02-04",
		"gif|1994-10-19", "png|1996-10-14", "plain|1999-07-30", "html|2000-06-01",
		"rfc822|1994-10-19", "mixed|1994-10-19", "mpeg|1994-10-19",
		"EDI-Consent|1998-05-05"};
	for (const char* line : quoted)
		EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
	// Index 0 is the heading of the application group, so its first type stands at 1.
	EXPECT_EQ(lines[1], "EDI-Consent|1998-05-05");
	EXPECT_EQ(lines[4], "activemessage|1994-10-19");
}

TEST(Resources, PresetConversionRules)
{
	const std::vector<std::string> strings = Strings(Resource("STco/0"));
	// The strings are looked at in pairs, an even index with the odd one after it: 0 and 1 from
	// the start, 38 and 39 from the end of the 20 pairs.
	ASSERT_EQ(strings.size(), 40u);
	EXPECT_EQ(strings[0], "image/pnm");
	EXPECT_EQ(strings[1], "image/x-portable-anymap");
	EXPECT_EQ(strings[32], "application/x-zip-compressed");
	EXPECT_EQ(strings[33], "application/zip");
	EXPECT_EQ(strings[38], "application/uuencode");
	EXPECT_EQ(strings[39], "application/x-uuencode");
}

TEST(Resources, BusyBarPixels)
{
	QImage image;
	ASSERT_TRUE(image.load(":/typewarden/name/ImgBusyBar", "TGA"));
	ASSERT_EQ(image.width(), 8);
	ASSERT_EQ(image.height(), 32);
	const struct {
		char key;
		QRgb rgb;
	} colours[] = {{'D', qRgb(0, 0, 80)}, {'B', qRgb(0, 0, 229)}, {'W', qRgb(255, 255, 255)},
		{'L', qRgb(216, 216, 216)}, {'M', qRgb(168, 168, 168)}, {'G', qRgb(152, 152, 152)}};
	// The stripes repeat every six rows, so the 32 rows hold five whole periods and the first two
	// rows of a sixth.
	const char* period[] = {"DDLWLBDD", "DMLWBBDG", "GMLBBBMG", "GMBBBLMG", "GDBBLLMD",
		"DDBWLLDD"};
	for (int y = 0; y < 32; y++) {
		for (int x = 0; x < 8; x++) {
			const char key = period[y % 6][x];
			QRgb expected = 0;
			for (const auto& colour : colours) {
				if (colour.key == key)
					expected = colour.rgb;
			}
			// Setting the alpha bits leaves only the colour to compare, since qRgb gives opaque
			// values. A key without a colour would leave 0 here and could never match.
			ASSERT_EQ(image.pixel(x, y) | 0xff000000u, expected) << "x " << x << " y " << y;
		}
	}

	// The finer picture: every 2x2 block starts with the coarse pixel, holds
	// only the six colours, and splits where the coarse stripes step (a pixel
	// unlike its right and its lower neighbour).
	QImage fine;
	ASSERT_TRUE(fine.load(":/typewarden/name/ImgBusyBar@2x", "TGA"));
	ASSERT_EQ(fine.size(), QSize(16, 64));
	for (int y = 0; y < 64; y++) {
		for (int x = 0; x < 16; x++) {
			bool known = false;
			for (const auto& colour : colours)
				known = known || (fine.pixel(x, y) | 0xff000000u) == colour.rgb;
			ASSERT_TRUE(known) << "x " << x << " y " << y;
		}
	}
	int stepped = 0;
	// The last row and column are left out because each pixel is compared with its right and lower
	// neighbour.
	for (int y = 0; y < 31; y++) {
		for (int x = 0; x < 7; x++) {
			const QRgb coarse = image.pixel(x, y);
			ASSERT_EQ(fine.pixel(2 * x, 2 * y), coarse) << "x " << x << " y " << y;
			// In the first row, x 1 is D with L to its right and M below, so it counts as a step;
			// x 2 is L with another L below and is skipped.
			if (coarse == image.pixel(x + 1, y) || coarse == image.pixel(x, y + 1))
				continue;
			stepped++;
			EXPECT_FALSE(point_is_one_colour(fine, x, y)) << "x " << x << " y " << y;
		}
	}
	// Guards against a loop that skipped nearly every pixel and so proved nothing.
	EXPECT_GT(stepped, 30);
}

TEST(Resources, BackgroundTile)
{
	QImage image;
	ASSERT_TRUE(image.load(":/typewarden/name/ImgBackground", "JPEG"));
	EXPECT_EQ(image.size(), QSize(110, 110));
	// Light, and calm enough that the panels stay readable on it.
	for (int y = 0; y < 110; y += 11) {
		for (int x = 0; x < 110; x += 11) {
			EXPECT_GT(qGray(image.pixel(x, y)), 200);
			EXPECT_LT(qGray(image.pixel(x, y)), 245);
		}
	}

	// The finer tile shows the same waves: each 2x2 block within two grey
	// levels of the coarse pixel, and the steps between the levels fall
	// inside blocks as often as between them, not only between as in a
	// doubled picture.
	QImage fine;
	ASSERT_TRUE(fine.load(":/typewarden/name/ImgBackground@2x", "PNG"));
	ASSERT_EQ(fine.size(), QSize(220, 220));
	int far = 0;
	for (int y = 0; y < 110; y++) {
		for (int x = 0; x < 110; x++) {
			int sum = 0;
			for (int dy = 0; dy < 2; dy++)
				for (int dx = 0; dx < 2; dx++)
					sum += qGray(fine.pixel(2 * x + dx, 2 * y + dy));
			// Dividing by 4.0 keeps the fraction: a sum of 902 is 225.5, which is too far from
			// 223, while whole-number division would give 225 and let it pass.
			if (std::abs(sum / 4.0 - qGray(image.pixel(x, y))) > 2)
				far++;
		}
	}
	EXPECT_EQ(far, 0);
	EXPECT_GT(share_of_steps_inside_points(fine, 0, 0, 110, 110), 0.35);
}

TEST(Resources, IconsAreShapedAndColourMapped)
{
	const color_map* map = system_colors();
	for (const auto& [path, size] : {std::pair<const char*, int>{"ICON/101", 32},
			{"MICN/101", 16}}) {
		SCOPED_TRACE(path);
		const std::string icon = Resource(path);
		ASSERT_EQ(icon.size(), static_cast<size_t>(size * size));
		// Multiplying before dividing keeps the scaling exact enough for the small icon: place
		// (15, 22) becomes column 7, row 11, index 183 at 16 pixels, and index 719 at 32.
		const auto colourAt = [&icon, side = size](int x, int y) {
			// Places on the 32-unit drawing, scaled to the icon.
			const size_t index = static_cast<size_t>(y * side / 32 * side + x * side / 32);
			// Colour indexes run to 255; as a signed char the upper half would turn negative and
			// point outside the colour table.
			return static_cast<unsigned char>(icon[index]);
		};
		// Transparent corners; a white document on a blue shield.
		EXPECT_EQ(colourAt(0, 0), B_TRANSPARENT_MAGIC_CMAP8);
		EXPECT_EQ(colourAt(31, 0), B_TRANSPARENT_MAGIC_CMAP8);
		EXPECT_EQ(colourAt(0, 31), B_TRANSPARENT_MAGIC_CMAP8);
		const rgb_color paper = map->color_list[colourAt(15, 22)];
		// The three channels must average above 220.
		EXPECT_GT(paper.red + paper.green + paper.blue, 3 * 220);
		const rgb_color shield = map->color_list[colourAt(6, 15)];
		EXPECT_GT(shield.blue, shield.red + 60);
		EXPECT_NE(colourAt(6, 15), B_TRANSPARENT_MAGIC_CMAP8);
	}
}
