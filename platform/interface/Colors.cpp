// The system colours, tints and the 8-bit palette.
#include "platform/interface/InterfaceDefs.h"

rgb_color ui_color(color_which which)
{
	switch (which) {
		case B_PANEL_BACKGROUND_COLOR:
			return {216, 216, 216, 255};
		case B_DOCUMENT_BACKGROUND_COLOR:
			return {255, 255, 255, 255};
		default:
			return {0, 0, 0, 255};
	}
}

rgb_color tint_color(rgb_color color, float tint)
{
	return color;
	(void)tint;
}

const color_map* system_colors()
{
	static color_map sMap = {};
	return &sMap;
}

uint8 index_for_color(rgb_color)
{
	return 0;
}

uint8 index_for_color(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	return index_for_color(make_color(red, green, blue, alpha));
}

uint32 modifiers()
{
	return 0;
}
