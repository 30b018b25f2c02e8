// The system colours, tints and the 8-bit palette.
#include <QGuiApplication>
#include <QPalette>
#include <cmath>
#include <mutex>

#include "platform/interface/ColorPrivate.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/QtConvert.h"

namespace {

// Holds two separate sets of colours. The named interface colours sit in one table behind a mutex:
// it starts with built-in values, init_system_colors can overwrite most of them from Qt's palette,
// and ui_color and set_ui_color read and write single entries. The indexed palette is computed on
// first use and constant afterwards, so it needs no lock once built; index_for_color searches it
// directly, while system_colors also pays for the 15-bit lookup table.
constexpr int COLOR_COUNT = B_DESKTOP_COLOR + 1;

struct ColorTable {
	rgb_color colors[COLOR_COUNT];
};

ColorTable ClassicColors()
{
	// Zeroed first, so a constant without a set line below reads as all zero bytes rather than
	// garbage.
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

// Guards GColors. Entries are copied in and out under it, so a reader cannot see a half-written
// colour.
std::mutex GColorLock;
ColorTable GColors = ClassicColors();

// Drops the alpha of the Qt colour; only red, green and blue are passed on.
rgb_color FromQt(const QColor& color)
{
	return make_color(color.red(), color.green(), color.blue());
}

// 0 to 31 a grey ramp, 32 to 247 a 6 x 6 x 6 cube, a few greys the program's
// pictures use, and the transparent index.
constexpr int GREY_RAMP = 32;
constexpr int CUBE_FIRST = 32;
constexpr int CUBE_STEP = 51;
constexpr int EXTRA_FIRST = 248;
// Seven entries fill 248 to 254. An eighth would land on 255, which BuildMap then overwrites with
// the transparent colour.
constexpr uint8 EXTRA_GREYS[] = {216, 192, 168, 152, 128, 96, 232};

color_map BuildMap()
{
	color_map map = {};
	map.id = 1;
	for (int i = 0; i < GREY_RAMP; i++) {
		// Spreads 0 to 255 over 31 steps of about 8.23, so entry 1 is 8, entry 16 is 132 and entry
		// 31 is exactly 255.
		uint8 v = static_cast<uint8>(std::lround(i * 255.0 / (GREY_RAMP - 1)));
		map.color_list[i] = make_color(v, v, v);
	}
	for (int i = 0; i < 216; i++) {
		// Red changes slowest and blue fastest: i = 215 gives 5, 5, 5, which is white at index
		// 247. Nearest computes its cube index with the same order, so the two must change
		// together.
		map.color_list[CUBE_FIRST + i] = make_color(i / 36 * CUBE_STEP, i / 6 % 6 * CUBE_STEP,
			i % 6 * CUBE_STEP);
	}
	for (int i = 0; i < int(sizeof(EXTRA_GREYS)); i++)
		map.color_list[EXTRA_FIRST + i] = make_color(EXTRA_GREYS[i], EXTRA_GREYS[i], EXTRA_GREYS[i]);
	map.color_list[B_TRANSPARENT_MAGIC_CMAP8] = B_TRANSPARENT_COLOR;
	return map;
}

// A weighted squared distance, with green counting most and blue least. Each channel adds its own
// term, which Nearest relies on to round the channels separately.
long Distance(const rgb_color& c, int r, int g, int b)
{
	long dr = c.red - r, dg = c.green - g, db = c.blue - b;
	return dr * dr * 3 + dg * dg * 4 + db * db * 2;
}

// The nearest of the 255 colours (the lowest index of equally near ones),
// without trying each: the distance adds up channel by channel, so the
// nearest corner of the cube is the nearest step on each channel; only the
// greys are tried one by one.
int Nearest(const color_map& map, int r, int g, int b)
{
	int best = 0;
	long bestDistance = 0x7fffffff;
	auto consider = [&](int i) {
		long distance = Distance(map.color_list[i], r, g, b);
		// Strictly less, so the first of equal candidates wins. The calls below therefore have to
		// run in rising index order: white is found at 31 in the ramp, not at 247 in the cube.
		if (distance < bestDistance) {
			bestDistance = distance;
			best = i;
		}
	};
	for (int i = 0; i < GREY_RAMP; i++)
		consider(i);
	// Rounds to the nearest multiple of 51: 25 gives step 0, 26 gives 1 and 255 gives 5.
	auto step = [](int value) { return (value + CUBE_STEP / 2) / CUBE_STEP; };
	consider(CUBE_FIRST + 36 * step(r) + 6 * step(g) + step(b));
	for (int i = 0; i < int(sizeof(EXTRA_GREYS)); i++)
		consider(EXTRA_FIRST + i);
	return best;
}

// The colours and their inversions, for drawing and for the nearest index.
const color_map& Palette()
{
	static const color_map sPalette = [] {
		color_map map = BuildMap();
		for (int i = 0; i < 256; i++) {
			const rgb_color& c = map.color_list[i];
			// The transparent index maps to itself. Black at index 0 inverts to white and so gets
			// 31.
			map.inversion_map[i] = static_cast<uint8>(
				i == B_TRANSPARENT_MAGIC_CMAP8 ? i : Nearest(map, 255 - c.red, 255 - c.green, 255 - c.blue));
		}
		return map;
	}();
	return sPalette;
}

// With the table of the nearest index of every 15-bit colour, made only
// when someone asks for the whole map.
const color_map& TheMap()
{
	static const color_map sMap = [] {
		// Starts from a copy of the finished palette, so colours and inversions agree with
		// Palette(); only index_map is still to be filled.
		color_map map = Palette();
		for (int i = 0; i < 32768; i++) {
			int r = (i >> 10) & 31, g = (i >> 5) & 31, b = i & 31;
			// Widens 5 bits to 8 by repeating the top bits at the bottom, so 31 becomes 255 and 16
			// becomes 132; a plain shift would stop at 248.
			map.index_map[i] = static_cast<uint8>(
				Nearest(map, r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2));
		}
		return map;
	}();
	return sMap;
}

}

namespace color_private {

const rgb_color* palette_colors()
{
	return Palette().color_list;
}

// Returns with the table untouched when there is no GUI application. Otherwise it replaces earlier
// set_ui_color values too, except for the navigation pulse, window tab and desktop colours, which
// have no palette role here.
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

// Answers black for a value outside the table.
rgb_color ui_color(color_which which)
{
	if (which < 0 || which >= COLOR_COUNT)
		return make_color(0, 0, 0);
	std::lock_guard<std::mutex> guard(GColorLock);
	return GColors.colors[which];
}

void set_ui_color(const color_which& which, const rgb_color& color)
{
	if (which < 0 || which >= COLOR_COUNT)
		return;
	std::lock_guard<std::mutex> guard(GColorLock);
	GColors.colors[which] = color;
}

rgb_color tint_color(rgb_color color, float tint)
{
	auto channel = [tint](uint8 value) {
		// Tint 1.0 keeps the value, 0 gives white and 2.0 gives black. For 216, a tint of 0.5
		// gives 235.5, rounded to 236, and 1.2 gives 172.8, rounded to 173.
		double result = tint <= 1.0f ? value + (255 - value) * (1.0 - tint) : value * (2.0 - tint);
		// Tints below 0 or above 2 leave the byte range, so the clamp has to come before the cast,
		// which would wrap.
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
	// Searches with the full 8 bits a channel, and through Palette(), so a single lookup doesn't
	// trigger building the 32768-entry table.
	return static_cast<uint8>(Nearest(Palette(), color.red, color.green, color.blue));
}

uint8 index_for_color(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	return index_for_color(make_color(red, green, blue, alpha));
}

uint32 modifiers()
{
	// Without a GUI application there is no keyboard state to query, so no modifiers are reported.
	if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
		return 0;
	return qt_convert::modifiers(QGuiApplication::queryKeyboardModifiers());
}
