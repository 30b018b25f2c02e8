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

inline constexpr const char* PREFS_FOLDER = "Typewarden";
inline constexpr const char* PREFS_MAIN = "Settings";
inline constexpr const char* PREFS_CONV = "Conversion Rules";

// The keys of the main store that the window's parts keep and the command
// line lists and changes.
inline constexpr const char* PREFS_APP_CONTACT = "APP:Contact: Address";
inline constexpr const char* PREFS_APP_CONTACT_DEFAULT = "typewarden@korvath.example";
inline constexpr const char* PREFS_CHK_THREADS = "CHK:Threads";
inline constexpr const char* PREFS_TAB_CONVERSION = "TAB:Illegal: Auto-Conversion";
inline constexpr const char* PREFS_TAB_IDENTIFY = "TAB:Illegal: Auto-Identify";
inline constexpr const char* PREFS_TAB_SIGNATURES = "TAB:Illegal: Check App-Signatures";
inline constexpr const char* PREFS_TAB_SUPPORTED = "TAB:Illegal: Check Supported Types";
inline constexpr const char* PREFS_TAB_CASE = "TAB:Illegal: Check Case Sensitive";
inline constexpr const char* PREFS_WIN_FRAME = "WIN:Main: Frame";
inline constexpr const char* PREFS_WIN_SELECTED_TAB = "WIN:Main: Selected Tab";

// The resource types of the preset lists among the program's resources (id 0).
inline constexpr type_code RES_PRESET_TYPES = 'STmt';
inline constexpr type_code RES_PRESET_RULES = 'STco';
