#pragma once
// Message codes of the system and the flags of applications.
#include "platform/support/SupportDefs.h"

enum : uint32 {
	B_QUIT_REQUESTED = '_QUI',
	B_ABOUT_REQUESTED = '_ABO',
	B_READY_TO_RUN = '_RDY',
	B_REFS_RECEIVED = '_REF',
	B_ARGV_RECEIVED = '_ARG',
	B_PULSE = '_PUL',
	B_MOUSE_DOWN = '_MDN',
	B_MOUSE_UP = '_MUP',
	B_MOUSE_MOVED = '_MMV',
	B_MOUSE_WHEEL_CHANGED = '_MWH',
	B_KEY_DOWN = '_KDN',
	B_KEY_UP = '_KUP',
	B_NODE_MONITOR = '_NOD',
	B_SIMPLE_DATA = 'DATA',
	B_CANCEL = '_CAN',
	B_SET_PROPERTY = '_SPR',
	B_COPY = 'COPY',
	B_CUT = 'CCUT',
	B_PASTE = 'PSTE',
	B_SELECT_ALL = 'SALL',
	B_CONTROL_INVOKED = '_CIV',
	B_CLIPBOARD_CHANGED = '_CLC',
	B_WINDOW_ACTIVATED = '_WAC'
};

// The "opcode" field of a B_NODE_MONITOR message.
enum {
	B_ENTRY_CREATED = 1,
	B_ENTRY_REMOVED = 2,
	B_ENTRY_MOVED = 3,
	B_STAT_CHANGED = 4,
	B_ATTR_CHANGED = 5,
	B_DEVICE_MOUNTED = 6,
	B_DEVICE_UNMOUNTED = 7
};

// Launch flags of an application.
enum : uint32 {
	B_SINGLE_LAUNCH = 0x0,
	B_MULTIPLE_LAUNCH = 0x1,
	B_EXCLUSIVE_LAUNCH = 0x2,
	B_LAUNCH_MASK = 0x3,
	B_BACKGROUND_APP = 0x4,
	B_ARGV_ONLY = 0x8
};

typedef int32 team_id;
typedef int32 port_id;
