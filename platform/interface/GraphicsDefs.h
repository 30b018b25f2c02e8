#pragma once
// Colour spaces, drawing modes, patterns and the system colour map.
#include "platform/support/SupportDefs.h"
#include "platform/support/rgb_color.h"

enum color_space {
	B_NO_COLOR_SPACE = 0,
	// 4 bytes a pixel in memory order blue, green, red, alpha; B_RGB32 ignores
	// the alpha byte.
	B_RGB32 = 0x0008,
	B_RGBA32 = 0x2008,
	// 3 bytes a pixel: blue, green, red.
	B_RGB24 = 0x0003,
	// 1 byte a pixel: an index into the system colour map; rows padded to 4 bytes.
	B_CMAP8 = 0x0004,
	B_GRAY8 = 0x0002
};

enum drawing_mode {
	B_OP_COPY,
	B_OP_OVER,     // pixels of the transparent colour or index leave the target alone
	B_OP_ERASE,
	B_OP_INVERT,
	B_OP_ADD,
	B_OP_SUBTRACT,
	B_OP_BLEND,    // the average of source and target
	B_OP_MIN,
	B_OP_MAX,
	B_OP_SELECT,
	B_OP_ALPHA     // alpha compositing, as SetBlendingMode says
};

enum source_alpha {
	B_PIXEL_ALPHA,
	B_CONSTANT_ALPHA   // the high colour's alpha for every pixel
};

enum alpha_function {
	B_ALPHA_OVERLAY,
	B_ALPHA_COMPOSITE
};

// A fill or stroke pattern: 8 by 8 bits, a set bit takes the high colour.
struct pattern {
	uint8 data[8];
};
inline constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
inline constexpr pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

inline bool operator==(const pattern& a, const pattern& b)
{
	for (int i = 0; i < 8; i++)
		if (a.data[i] != b.data[i])
			return false;
	return true;
}

// The colour that B_OP_OVER leaves out in 32-bit bitmaps, and its index in
// B_CMAP8 ones.
inline constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
inline constexpr rgb_color B_TRANSPARENT_32_BIT = B_TRANSPARENT_COLOR;
inline constexpr uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;
inline constexpr uint8 B_TRANSPARENT_8_BIT = B_TRANSPARENT_MAGIC_CMAP8;

// The 8-bit palette: 256 colours, and for every 15-bit colour (5 bits each
// of red, green, blue, red highest) the index of the nearest one.
struct color_map {
	int32 id;
	rgb_color color_list[256];
	uint8 inversion_map[256];
	uint8 index_map[32768];
};

// Our own system palette: index 0 to 31 a grey ramp from black to white,
// 32 to 247 a 6 x 6 x 6 colour cube, 248 to 254 a few extra greys, 255 the
// transparent index (B_TRANSPARENT_COLOR). Thread-safe, built once.
const color_map* system_colors();
// The nearest index of the system palette; the transparent index 255 for a
// colour whose alpha is below 128.
uint8 index_for_color(rgb_color color);
uint8 index_for_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
