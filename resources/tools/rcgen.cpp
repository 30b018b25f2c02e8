// Builds the program's resource files from their readable sources:
//   rcgen strings SOURCE OUT...    one NUL-terminated string per line of SOURCE
//   rcgen cstring TEXT OUT...      TEXT and its NUL
//   rcgen int32 VALUE OUT...       a little-endian 32-bit number
//   rcgen version MAJOR MIDDLE MINOR VARIETY INTERNAL SHORT LONG OUT...
//   rcgen message OUT...           a flattened message without fields
//   rcgen busybar SCALE SOURCE OUT...  the busy bar's Targa picture from its description,
//                                  at 1 or 2 pixels a point
//   rcgen background SCALE OUT...  the window's background tile, a JPEG, or at scale
//                                  2 a PNG of twice the pixels
//   rcgen icon SIZE OUT...         the program's icon, SIZE x SIZE colour-map indices
//   rcgen iconpng SIZE OUT...      the same icon as a PNG for the desktop
// Every OUT gets the same bytes: a resource is reachable by id and by name.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "platform/app/BMessage.h"
#include "resources/tools/CIconArt.h"

namespace {

typedef std::vector<std::string> Args;

bool ReadFile(const std::string& path, std::string* content)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return false;
	std::ostringstream text;
	text << in.rdbuf();
	*content = text.str();
	return true;
}

bool WriteAll(const std::string& bytes, const Args& outputs)
{
	for (const std::string& path : outputs) {
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		if (!out) {
			fprintf(stderr, "rcgen: cannot write %s\n", path.c_str());
			return false;
		}
	}
	return true;
}

void AppendInt32(std::string* bytes, uint32_t value)
{
	for (int shift = 0; shift < 32; shift += 8)
		*bytes += static_cast<char>((value >> shift) & 0xff);
}

bool Strings(const std::string& source, std::string* bytes)
{
	if (!ReadFile(source, bytes))
		return false;
	if (!bytes->empty() && bytes->back() != '\n')
		*bytes += '\n';
	for (char& c : *bytes) {
		if (c == '\n')
			c = '\0';
	}
	return true;
}

// Version info: five little-endian 32-bit numbers (major, middle, minor,
// variety, internal), then the short and the long text, each with its NUL.
bool Version(const Args& args, std::string* bytes)
{
	if (args.size() < 7)
		return false;
	for (size_t i = 0; i < 5; i++)
		AppendInt32(bytes, static_cast<uint32_t>(strtoul(args[i].c_str(), nullptr, 10)));
	*bytes += args[5];
	*bytes += '\0';
	*bytes += args[6];
	*bytes += '\0';
	return true;
}

bool Message(std::string* bytes)
{
	BMessage message;
	bytes->resize(static_cast<size_t>(message.FlattenedSize()));
	return message.Flatten(bytes->data(), static_cast<ssize_t>(bytes->size())) == B_OK;
}

// The description holds colour lines "X red green blue" and pixel rows of
// letters; the rows are repeated from the top until the picture is full.
// At scale 2 each column's shades stay and the stripes, which run along
// x + y, are followed in half-pixel steps: pixel (x, y) of the finer picture
// shows the described pixel of column x / 2 that lies (x + y) / 2 along the
// diagonal, so each 2x2 block starts with the described pixel and the
// stripes' edges are stepped twice as finely.
bool BusyBar(int scale, const std::string& source, std::string* bytes)
{
	const int WIDTH = 8;
	const int HEIGHT = 32;
	// Header, pixels, a developer area naming the picture, and the TrueVision
	// 2.0 footer that Qt's reader asks for: 18 + 768 + 14 + 12 + 26 bytes at
	// scale 1. (Qt's reader does not skip an image ID field, so the name is
	// not there.)
	const char DEVELOPER_DATA[] = "Typewarden bar";
	const uint32_t DEVELOPER_TAG = 1;
	const char FOOTER_SIGNATURE[] = "TRUEVISION-XFILE.";

	std::ifstream in(source);
	std::map<char, std::vector<unsigned char>> colours;
	std::vector<std::string> rows;
	std::string line;
	while (std::getline(in, line)) {
		if (line.empty() || line[0] == '#')
			continue;
		std::istringstream fields(line);
		std::string key;
		int red, green, blue;
		if (line.size() > 2 && line[1] == ' ' && (fields >> key >> red >> green >> blue))
			colours[key[0]] = {static_cast<unsigned char>(blue),
				static_cast<unsigned char>(green), static_cast<unsigned char>(red)};
		else if (static_cast<int>(line.size()) == WIDTH)
			rows.push_back(line);
		else
			return false;
	}
	if (rows.empty() || (scale != 1 && scale != 2))
		return false;

	const int width = WIDTH * scale, height = HEIGHT * scale;
	const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		static_cast<unsigned char>(width), 0, static_cast<unsigned char>(height), 0, 24, 0x20};
	bytes->assign(reinterpret_cast<const char*>(header), sizeof(header));
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const int column = x / scale;
			const int row = scale == 1 ? y : (x + y) / 2 - column;
			auto colour = colours.find(rows[static_cast<size_t>(row) % rows.size()][column]);
			if (colour == colours.end())
				return false;
			bytes->append(colour->second.begin(), colour->second.end());
		}
	}
	const uint32_t dataOffset = static_cast<uint32_t>(bytes->size());
	bytes->append(DEVELOPER_DATA, sizeof(DEVELOPER_DATA) - 1);
	const uint32_t directoryOffset = static_cast<uint32_t>(bytes->size());
	// One tag: its number (16 bits), the data's offset and size.
	*bytes += static_cast<char>(1);
	*bytes += '\0';
	*bytes += static_cast<char>(DEVELOPER_TAG);
	*bytes += '\0';
	AppendInt32(bytes, dataOffset);
	AppendInt32(bytes, sizeof(DEVELOPER_DATA) - 1);
	// No extension area, then the developer directory.
	AppendInt32(bytes, 0);
	AppendInt32(bytes, directoryOffset);
	bytes->append(FOOTER_SIGNATURE, sizeof(FOOTER_SIGNATURE));
	return true;
}

std::string Encoded(const QImage& image, const char* format, int quality)
{
	QByteArray data;
	QBuffer buffer(&data);
	buffer.open(QIODevice::WriteOnly);
	if (!image.save(&buffer, format, quality))
		return std::string();
	return std::string(data.constData(), static_cast<size_t>(data.size()));
}

// A light, calm tile: soft waves whose periods divide the tile's size, so the
// tiles meet without a seam. At scale 2 the same waves are sampled twice as
// densely, each 2x2 block centred on the point the coarse pixel samples.
bool Background(int scale, std::string* bytes)
{
	const int SIZE = 110;
	const double PI = 3.14159265358979323846;
	if (scale != 1 && scale != 2)
		return false;
	const int pixels = SIZE * scale;
	const double offset = (scale - 1) / 2.0;
	QImage tile(pixels, pixels, QImage::Format_RGB32);
	for (int y = 0; y < pixels; y++) {
		for (int x = 0; x < pixels; x++) {
			const double u = 2 * PI * (x - offset) / pixels;
			const double v = 2 * PI * (y - offset) / pixels;
			const double wave = std::sin(u + v) * 0.5 + std::sin(2 * u - v) * 0.3
				+ std::cos(u - 2 * v) * 0.2;
			const int grey = 226 + static_cast<int>(std::lround(wave * 5));
			tile.setPixel(x, y, qRgb(grey, grey + 1, grey + 4));
		}
	}
	// The finer tile is a PNG: its half-pixel steps between the grey levels
	// are its detail, which JPEG's noise would cover.
	*bytes = scale == 1 ? Encoded(tile, "JPEG", 80) : Encoded(tile, "PNG", -1);
	return !bytes->empty();
}

bool Icon(int size, std::string* bytes)
{
	*bytes = CIconArt::ColourMapped(size);
	return !bytes->empty();
}

bool IconPng(int size, std::string* bytes)
{
	*bytes = Encoded(CIconArt::Render(size, true), "PNG", -1);
	return !bytes->empty();
}

}

int main(int argc, char** argv)
{
	if (argc < 3) {
		fprintf(stderr, "usage: rcgen KIND [ARGS] OUT...\n");
		return 2;
	}
	const std::string kind = argv[1];
	Args args(argv + 2, argv + argc);
	std::string bytes;
	bool done = false;
	size_t used = 0;
	if (kind == "strings" && args.size() >= 2) {
		done = Strings(args[0], &bytes);
		used = 1;
	} else if (kind == "cstring" && args.size() >= 2) {
		bytes = args[0] + '\0';
		done = true;
		used = 1;
	} else if (kind == "int32" && args.size() >= 2) {
		AppendInt32(&bytes, static_cast<uint32_t>(strtol(args[0].c_str(), nullptr, 10)));
		done = true;
		used = 1;
	} else if (kind == "version" && args.size() >= 8) {
		done = Version(args, &bytes);
		used = 7;
	} else if (kind == "message") {
		done = Message(&bytes);
	} else if (kind == "busybar" && args.size() >= 3) {
		done = BusyBar(atoi(args[0].c_str()), args[1], &bytes);
		used = 2;
	} else if (kind == "background" && args.size() >= 2) {
		done = Background(atoi(args[0].c_str()), &bytes);
		used = 1;
	} else if ((kind == "icon" || kind == "iconpng") && args.size() >= 2) {
		const int size = atoi(args[0].c_str());
		done = kind == "icon" ? Icon(size, &bytes) : IconPng(size, &bytes);
		used = 1;
	}
	if (!done) {
		fprintf(stderr, "rcgen: cannot make %s\n", kind.c_str());
		return 1;
	}
	return WriteAll(bytes, Args(args.begin() + static_cast<long>(used), args.end())) ? 0 : 1;
}
