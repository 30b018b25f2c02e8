// The system colours, tints and the 8-bit palette.
#include <QGuiApplication>
#include <QPalette>
#include <cmath>
#include <mutex>

#include "platform/interface/ColorPrivate.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/QtConvert.h"

namespace {

constexpr int COLOR_COUNT = B_DESKTOP_COLOR + 1;

struct ColorTable {
	rgb_color colors[COLOR_COUNT];
};

ColorTable ClassicColors()
{
	ColorTable table = {};
	auto set = [&table](color_which which, uint8 r, uint8 g, uint8 b) {
		table.colors[which] = make_color(r, g, b);
	};
	set(B_PANEL_BACKGROUND_COLOR, 216, 216, 216);
	set(B_PANEL_TEXT_COLOR, 0, 0, 0);
	set(B_DOCUMENT_BACKGROUND_COLOR, 255, 255, 255);
	set(B_DOCUMENT_TEXT_COLOR, 0, 0, 0);
	set(B_CONTROL_BACKGROUND_COLOR, 245, 245, 245);
	set(B_CONTROL_TEXT_COLOR, 0, 0, 0);
	set(B_CONTROL_BORDER_COLOR, 160, 160, 160);
	set(B_CONTROL_HIGHLIGHT_COLOR, 102, 152, 203);
	set(B_NAVIGATION_BASE_COLOR, 0, 0, 229);
	set(B_NAVIGATION_PULSE_COLOR, 0, 0, 0);
	set(B_SHINE_COLOR, 255, 255, 255);
	set(B_SHADOW_COLOR, 0, 0, 0);
	set(B_MENU_BACKGROUND_COLOR, 216, 216, 216);
	set(B_MENU_SELECTED_BACKGROUND_COLOR, 115, 120, 184);
	set(B_MENU_ITEM_TEXT_COLOR, 0, 0, 0);
	set(B_MENU_SELECTED_ITEM_TEXT_COLOR, 255, 255, 255);
	set(B_LIST_BACKGROUND_COLOR, 255, 255, 255);
	set(B_LIST_SELECTED_BACKGROUND_COLOR, 190, 190, 190);
	set(B_LIST_ITEM_TEXT_COLOR, 0, 0, 0);
	set(B_LIST_SELECTED_ITEM_TEXT_COLOR, 0, 0, 0);
	set(B_TOOL_TIP_BACKGROUND_COLOR, 255, 255, 225);
	set(B_TOOL_TIP_TEXT_COLOR, 0, 0, 0);
	set(B_KEYBOARD_NAVIGATION_COLOR, 0, 0, 229);
	set(B_WINDOW_TAB_COLOR, 255, 203, 0);
	set(B_DESKTOP_COLOR, 51, 102, 152);
	return table;
}

std::mutex GColorLock;
ColorTable GColors = ClassicColors();

rgb_color FromQt(const QColor& color)
{
	return make_color(color.red(), color.green(), color.blue());
}

// 0 to 31 a grey ramp, 32 to 247 a 6 x 6 x 6 cube, a few greys the program's
// pictures use, and the transparent index.
color_map BuildMap()
{
	color_map map = {};
	map.id = 1;
	for (int i = 0; i < 32; i++) {
		uint8 v = static_cast<uint8>(std::lround(i * 255.0 / 31));
		map.color_list[i] = make_color(v, v, v);
	}
	for (int i = 0; i < 216; i++)
		map.color_list[32 + i] = make_color(i / 36 * 51, i / 6 % 6 * 51, i % 6 * 51);
	const uint8 greys[] = {216, 192, 168, 152, 128, 96, 232};
	for (int i = 0; i < 7; i++)
		map.color_list[248 + i] = make_color(greys[i], greys[i], greys[i]);
	map.color_list[B_TRANSPARENT_MAGIC_CMAP8] = B_TRANSPARENT_COLOR;
	return map;
}

int Nearest(const color_map& map, int r, int g, int b)
{
	int best = 0;
	long bestDistance = 0x7fffffff;
	for (int i = 0; i < 255; i++) {
		const rgb_color& c = map.color_list[i];
		long dr = c.red - r, dg = c.green - g, db = c.blue - b;
		long distance = dr * dr * 3 + dg * dg * 4 + db * db * 2;
		if (distance < bestDistance) {
			bestDistance = distance;
			best = i;
			if (distance == 0)
				break;
		}
	}
	return best;
}

const color_map& TheMap()
{
	static const color_map sMap = [] {
		color_map map = BuildMap();
		for (int i = 0; i < 256; i++) {
			const rgb_color& c = map.color_list[i];
			map.inversion_map[i] = static_cast<uint8>(
				i == B_TRANSPARENT_MAGIC_CMAP8 ? i : Nearest(map, 255 - c.red, 255 - c.green, 255 - c.blue));
		}
		for (int i = 0; i < 32768; i++) {
			int r = (i >> 10) & 31, g = (i >> 5) & 31, b = i & 31;
			map.index_map[i] = static_cast<uint8>(
				Nearest(map, r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2));
		}
		return map;
	}();
	return sMap;
}

}

namespace color_private {

void init_system_colors()
{
	auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
	if (app == nullptr)
		return;
	const QString platform = QGuiApplication::platformName();
	if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
		return;
	const QPalette palette = QGuiApplication::palette();
	std::lock_guard<std::mutex> guard(GColorLock);
	auto set = [](color_which which, QPalette::ColorRole role, const QPalette& from) {
		GColors.colors[which] = FromQt(from.color(QPalette::Active, role));
	};
	set(B_PANEL_BACKGROUND_COLOR, QPalette::Window, palette);
	set(B_PANEL_TEXT_COLOR, QPalette::WindowText, palette);
	set(B_DOCUMENT_BACKGROUND_COLOR, QPalette::Base, palette);
	set(B_DOCUMENT_TEXT_COLOR, QPalette::Text, palette);
	set(B_CONTROL_BACKGROUND_COLOR, QPalette::Button, palette);
	set(B_CONTROL_TEXT_COLOR, QPalette::ButtonText, palette);
	set(B_CONTROL_BORDER_COLOR, QPalette::Mid, palette);
	set(B_CONTROL_HIGHLIGHT_COLOR, QPalette::Highlight, palette);
	set(B_NAVIGATION_BASE_COLOR, QPalette::Highlight, palette);
	set(B_SHINE_COLOR, QPalette::Light, palette);
	set(B_SHADOW_COLOR, QPalette::Shadow, palette);
	set(B_MENU_BACKGROUND_COLOR, QPalette::Window, palette);
	set(B_MENU_SELECTED_BACKGROUND_COLOR, QPalette::Highlight, palette);
	set(B_MENU_ITEM_TEXT_COLOR, QPalette::WindowText, palette);
	set(B_MENU_SELECTED_ITEM_TEXT_COLOR, QPalette::HighlightedText, palette);
	set(B_LIST_BACKGROUND_COLOR, QPalette::Base, palette);
	set(B_LIST_SELECTED_BACKGROUND_COLOR, QPalette::Highlight, palette);
	set(B_LIST_ITEM_TEXT_COLOR, QPalette::Text, palette);
	set(B_LIST_SELECTED_ITEM_TEXT_COLOR, QPalette::HighlightedText, palette);
	set(B_TOOL_TIP_BACKGROUND_COLOR, QPalette::ToolTipBase, palette);
	set(B_TOOL_TIP_TEXT_COLOR, QPalette::ToolTipText, palette);
	set(B_KEYBOARD_NAVIGATION_COLOR, QPalette::Highlight, palette);
}

}

rgb_color ui_color(color_which which)
{
	if (which < 0 || which >= COLOR_COUNT)
		return make_color(0, 0, 0);
	std::lock_guard<std::mutex> guard(GColorLock);
	return GColors.colors[which];
}

rgb_color tint_color(rgb_color color, float tint)
{
	auto channel = [tint](uint8 value) {
		double result = tint <= 1.0f ? value + (255 - value) * (1.0 - tint) : value * (2.0 - tint);
		return static_cast<uint8>(std::clamp(std::lround(result), 0L, 255L));
	};
	return make_color(channel(color.red), channel(color.green), channel(color.blue), color.alpha);
}

const color_map* system_colors()
{
	return &TheMap();
}

uint8 index_for_color(rgb_color color)
{
	if (color.alpha < 128)
		return B_TRANSPARENT_MAGIC_CMAP8;
	return static_cast<uint8>(Nearest(TheMap(), color.red, color.green, color.blue));
}

uint8 index_for_color(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	return index_for_color(make_color(red, green, blue, alpha));
}

uint32 modifiers()
{
	if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
		return 0;
	return qt_convert::modifiers(QGuiApplication::queryKeyboardModifiers());
}
