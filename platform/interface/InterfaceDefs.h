#pragma once
// Constants of views, windows, controls and menus, and the system colours.
#include "platform/interface/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"
#include "platform/support/rgb_color.h"

// Resizing modes: how a view follows its parent's size. One horizontal and
// one vertical rule, or-ed (B_FOLLOW_LEFT | B_FOLLOW_RIGHT is
// B_FOLLOW_LEFT_RIGHT). B_FOLLOW_NONE keeps the view at its left top.
enum : uint32 {
	B_FOLLOW_NONE = 0,
	B_FOLLOW_LEFT = 0x01,
	B_FOLLOW_RIGHT = 0x02,
	B_FOLLOW_LEFT_RIGHT = 0x03,
	B_FOLLOW_H_CENTER = 0x04,
	B_FOLLOW_TOP = 0x10,
	B_FOLLOW_BOTTOM = 0x20,
	B_FOLLOW_TOP_BOTTOM = 0x30,
	B_FOLLOW_V_CENTER = 0x40,
	B_FOLLOW_ALL_SIDES = 0x33,
	B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES
};

// View flags.
enum : uint32 {
	B_FULL_UPDATE_ON_RESIZE = 0x80000000u,
	B_WILL_DRAW = 0x20000000u,
	B_PULSE_NEEDED = 0x10000000u,
	B_NAVIGABLE_JUMP = 0x08000000u,
	B_FRAME_EVENTS = 0x04000000u,
	B_NAVIGABLE = 0x02000000u,
	B_SUBPIXEL_PRECISE = 0x01000000u,
	B_DRAW_ON_CHILDREN = 0x00800000u,
	B_INPUT_METHOD_AWARE = 0x00400000u
};

enum border_style {
	B_PLAIN_BORDER,
	B_FANCY_BORDER,
	B_NO_BORDER
};

enum orientation {
	B_HORIZONTAL,
	B_VERTICAL
};

enum alignment {
	B_ALIGN_LEFT,
	B_ALIGN_RIGHT,
	B_ALIGN_CENTER
};

enum button_width {
	B_WIDTH_AS_USUAL,
	B_WIDTH_FROM_WIDEST,
	B_WIDTH_FROM_LABEL
};

enum menu_layout {
	B_ITEMS_IN_ROW,
	B_ITEMS_IN_COLUMN,
	B_ITEMS_IN_MATRIX
};

enum alert_type {
	B_EMPTY_ALERT,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT
};

// What a screen reader is told a drawn view is, where it is none of the
// kit's own kinds (those tell it themselves).
enum accessible_role {
	B_ACCESSIBLE_VIEW,
	B_ACCESSIBLE_ANIMATION,
	// A view that holds a list of controls (check boxes one below another).
	B_ACCESSIBLE_LIST
};

enum window_type {
	B_UNTYPED_WINDOW = 0,
	B_TITLED_WINDOW = 1,
	B_MODAL_WINDOW = 3,
	B_DOCUMENT_WINDOW = 11,
	B_BORDERED_WINDOW = 20,
	B_FLOATING_WINDOW = 21
};

// Window flags.
enum : uint32 {
	B_NOT_MOVABLE = 0x00000001,
	B_NOT_CLOSABLE = 0x00000020,
	B_NOT_ZOOMABLE = 0x00000040,
	B_NOT_MINIMIZABLE = 0x00004000,
	B_NOT_RESIZABLE = 0x00000002,
	B_NOT_H_RESIZABLE = 0x00000004,
	B_NOT_V_RESIZABLE = 0x00000008,
	B_AVOID_FRONT = 0x00000080,
	B_AVOID_FOCUS = 0x00002000,
	B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
	B_OUTLINE_RESIZE = 0x00001000,
	B_NO_WORKSPACE_ACTIVATION = 0x00000100,
	B_ASYNCHRONOUS_CONTROLS = 0x00080000,
	B_QUIT_ON_WINDOW_CLOSE = 0x00100000
};

inline constexpr uint32 B_CURRENT_WORKSPACE = 0;
inline constexpr uint32 B_ALL_WORKSPACES = 0xffffffff;

// Control values.
enum {
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1
};

// Modifier keys; the command key is Ctrl on this desktop.
enum : uint32 {
	B_SHIFT_KEY = 0x00000001,
	B_COMMAND_KEY = 0x00000002,
	B_CONTROL_KEY = 0x00000004,
	B_CAPS_LOCK = 0x00000008,
	B_OPTION_KEY = 0x00000040,
	B_MENU_KEY = 0x00000080
};

// Mouse buttons in the "buttons" field.
enum : uint32 {
	B_PRIMARY_MOUSE_BUTTON = 0x01,
	B_SECONDARY_MOUSE_BUTTON = 0x02,
	B_TERTIARY_MOUSE_BUTTON = 0x04
};

// The transit argument of MouseMoved.
enum : uint32 {
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW
};

// SetMouseEventMask: the events, and the options.
enum : uint32 {
	B_POINTER_EVENTS = 0x00000001,
	B_KEYBOARD_EVENTS = 0x00000002
};
enum : uint32 {
	B_LOCK_WINDOW_FOCUS = 0x00000001,
	B_SUSPEND_VIEW_FOCUS = 0x00000002,
	B_NO_POINTER_HISTORY = 0x00000004
};

// The bytes KeyDown receives for the keys that are not characters.
enum {
	B_BACKSPACE = 0x08,
	B_RETURN = 0x0a,
	B_ENTER = 0x0a,
	B_SPACE = 0x20,
	B_TAB = 0x09,
	B_ESCAPE = 0x1b,
	B_LEFT_ARROW = 0x1c,
	B_RIGHT_ARROW = 0x1d,
	B_UP_ARROW = 0x1e,
	B_DOWN_ARROW = 0x1f,
	B_INSERT = 0x05,
	B_DELETE = 0x7f,
	B_HOME = 0x01,
	B_END = 0x04,
	B_PAGE_UP = 0x0b,
	B_PAGE_DOWN = 0x0c,
	B_FUNCTION_KEY = 0x10
};

// The function keys, for BWindow::AddShortcut.
enum : uint32 {
	B_F1_KEY = 0x02,
	B_F12_KEY = 0x0d
};

// SetViewBitmap options.
enum : uint32 {
	B_TILE_BITMAP_X = 0x00000001,
	B_TILE_BITMAP_Y = 0x00000002,
	B_TILE_BITMAP = 0x00000003
};

// The width of a vertical scroll bar and the height of a horizontal one.
inline constexpr float B_V_SCROLL_BAR_WIDTH = 14.0f;
inline constexpr float B_H_SCROLL_BAR_HEIGHT = 14.0f;

enum color_which {
	B_PANEL_BACKGROUND_COLOR = 1,
	B_PANEL_TEXT_COLOR,
	B_DOCUMENT_BACKGROUND_COLOR,
	B_DOCUMENT_TEXT_COLOR,
	B_CONTROL_BACKGROUND_COLOR,
	B_CONTROL_TEXT_COLOR,
	B_CONTROL_BORDER_COLOR,
	B_CONTROL_HIGHLIGHT_COLOR,
	B_NAVIGATION_BASE_COLOR,
	B_NAVIGATION_PULSE_COLOR,
	B_SHINE_COLOR,
	B_SHADOW_COLOR,
	B_MENU_BACKGROUND_COLOR,
	B_MENU_SELECTED_BACKGROUND_COLOR,
	B_MENU_ITEM_TEXT_COLOR,
	B_MENU_SELECTED_ITEM_TEXT_COLOR,
	B_LIST_BACKGROUND_COLOR,
	B_LIST_SELECTED_BACKGROUND_COLOR,
	B_LIST_ITEM_TEXT_COLOR,
	B_LIST_SELECTED_ITEM_TEXT_COLOR,
	B_TOOL_TIP_BACKGROUND_COLOR,
	B_TOOL_TIP_TEXT_COLOR,
	B_KEYBOARD_NAVIGATION_COLOR,
	B_WINDOW_TAB_COLOR,
	B_DESKTOP_COLOR
};

// The desktop's colours; the panel background is grey 216 unless the
// desktop's palette says otherwise. Thread-safe.
rgb_color ui_color(color_which which);
// Sets one of them (for views made after it).
void set_ui_color(const color_which& which, const rgb_color& color);

// Tints below 1 lighten towards white (0 is white), above 1 darken towards
// black (2 is black); 1 leaves the colour as it is. Alpha is kept.
rgb_color tint_color(rgb_color color, float tint);

inline constexpr float B_LIGHTEN_MAX_TINT = 0.0f;
inline constexpr float B_LIGHTEN_2_TINT = 0.385f;
inline constexpr float B_LIGHTEN_1_TINT = 0.590f;
inline constexpr float B_NO_TINT = 1.0f;
inline constexpr float B_DARKEN_1_TINT = 1.147f;
inline constexpr float B_DARKEN_2_TINT = 1.295f;
inline constexpr float B_DARKEN_3_TINT = 1.407f;
inline constexpr float B_DARKEN_4_TINT = 1.555f;
inline constexpr float B_DARKEN_MAX_TINT = 2.0f;
inline constexpr float B_DISABLED_LABEL_TINT = B_DARKEN_3_TINT;
inline constexpr float B_HIGHLIGHT_BACKGROUND_TINT = B_DARKEN_2_TINT;
inline constexpr float B_DISABLED_MARK_TINT = B_LIGHTEN_2_TINT;

// Named colours of the system palette.
inline constexpr rgb_color B_WHITE_COLOR = {255, 255, 255, 255};
inline constexpr rgb_color B_BLACK_COLOR = {0, 0, 0, 255};

// The modifier keys held at the moment (B_SHIFT_KEY and the others).
uint32 modifiers();
