#pragma once
// Values shared by every part of the program.
#include "platform/support/BRect.h"
#include "platform/support/SupportDefs.h"
#include "platform/support/rgb_color.h"

inline constexpr rgb_color RGB_WHITE = {255, 255, 255, 255};
inline constexpr rgb_color RGB_BLACK = {0, 0, 0, 255};
inline constexpr rgb_color RGB_DGRAY = {128, 128, 128, 255};
inline constexpr rgb_color RGB_LGRAY = {192, 192, 192, 255};
inline constexpr rgb_color RGB_LEVEL0_B = {245, 245, 245, 245};
inline constexpr rgb_color RGB_LEVEL0_L = {208, 208, 208, 245};
inline constexpr rgb_color RGB_SELECTION = {152, 255, 203, 255};

// The layout margin in pixels.
inline constexpr float BORDER = 5.0f;

// The separator between groups on the clipboard: 70 dashes and a newline.
inline constexpr const char* LINE =
	"----------------------------------------------------------------------\n";

// The 16 by 16 mini icon.
inline constexpr BRect MICON_RECT(0, 0, 15, 15);

// The name the program's messages begin with ("typewarden: ...").
inline constexpr const char* PROGRAM_NAME = "typewarden";

inline constexpr const char* PREFS_FOLDER = "Typewarden";
inline constexpr const char* PREFS_MAIN = "Settings";
inline constexpr const char* PREFS_CONV = "Conversion Rules";

// The resource types of the preset lists among the program's resources (id 0).
inline constexpr type_code RES_PRESET_TYPES = 'STmt';
inline constexpr type_code RES_PRESET_RULES = 'STco';
