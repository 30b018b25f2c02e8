#pragma once
// Icons of the desktop's icon theme, read from the theme's files so that any
// thread may ask (Qt's own icon loader belongs to the GUI thread).
#include <string>
#include <vector>

#include "platform/storage/Mime.h"

class BBitmap;

class IconTheme {
public:
	// Fills the B_CMAP8 bitmap of the icon size with the first of the names
	// the theme has, and gives it the same icon at twice the size as its
	// detail; B_ERROR when it has none, B_BAD_VALUE for a bitmap of another
	// size or space.
	static status_t FillIcon(const std::vector<std::string>& names, BBitmap* icon,
		icon_size which);
	// Looks in the named theme (the user's, as the desktop tells Qt) and
	// those it inherits before the fallbacks.
	static void UseTheme(const char* theme);
	// The theme's names for a type: the desktop database's own, the type with
	// "/" as "-", and the generic icon of its top-level type.
	static std::vector<std::string> NamesForType(const char* type);
	// Some folder of the fallback theme ("hicolor", where a program installs
	// its icon) holds a picture of the name: only then is the desktop's own,
	// costly look-up through the theme's index worth it.
	static bool IsInstalled(const char* name);
};
