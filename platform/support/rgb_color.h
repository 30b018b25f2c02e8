/*
 * Keeps a colour as four bytes and compares all of them, so the same red with alpha 255 and with
 * alpha 128 counts as two colours.
 */
#pragma once
// A colour with alpha, 8 bits a channel.
#include "platform/support/SupportDefs.h"

struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;

	bool operator==(const rgb_color& other) const
	{
		return red == other.red && green == other.green && blue == other.blue
			&& alpha == other.alpha;
	}
	bool operator!=(const rgb_color& other) const { return !(*this == other); }
};

inline rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
	return rgb_color{red, green, blue, alpha};
}
