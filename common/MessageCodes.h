#pragma once
// The commands the main window receives, each named once here and used by
// name by whoever sends it and by the window's dispatch. Codes that never
// leave one file (the findings list's pop-up entries, the settings stores'
// what code) are named in that file.
#include "platform/support/SupportDefs.h"

// Start or stop: the pages' buttons, and a worker that ends by itself.
inline constexpr uint32 MSG_CHECK = 'schk';
inline constexpr uint32 MSG_UPDATE = 'sreg';

// The conversion page's buttons and its rule list's selection.
inline constexpr uint32 MSG_RULE_ADD = 'cadd';
inline constexpr uint32 MSG_RULE_CHANGE = 'ccha';
inline constexpr uint32 MSG_RULE_REMOVE = 'cdel';
inline constexpr uint32 MSG_RULE_SELECTED = 'csel';
inline constexpr uint32 MSG_RULE_SUGGEST = 'csug';

// The "List" menu, for the page of the selected tab.
inline constexpr uint32 MSG_COPY_SELECTED = 'clpi';
inline constexpr uint32 MSG_COPY_DISPLAYED = 'clpd';
inline constexpr uint32 MSG_COPY_ALL = 'clpf';
inline constexpr uint32 MSG_COLLAPSE = 'coll';
inline constexpr uint32 MSG_EXPAND = 'expa';

// The "Help" menu.
inline constexpr uint32 MSG_MAIL = 'mail';
inline constexpr uint32 MSG_HELP_ABOUT = 'hlp1';
inline constexpr uint32 MSG_HELP_INSTALLATION = 'hlp2';
inline constexpr uint32 MSG_HELP_USAGE = 'hlp3';
inline constexpr uint32 MSG_HELP_GUIDELINE = 'hlp4';
inline constexpr uint32 MSG_HELP_AUTHOR = 'hlp5';
inline constexpr uint32 MSG_HELP_LEGAL = 'hlp6';
inline constexpr uint32 MSG_HELP_TODO = 'hlp7';
inline constexpr uint32 MSG_HELP_HISTORY = 'hlp8';
