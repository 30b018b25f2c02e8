/*
 * Names field types by four-character constants, which GCC and Clang pack with the first character
 * in the highest byte, so 'BOOL' is 0x424F4F4C.
 */
#pragma once
// Type codes of typed message fields and resources.
#include "platform/support/SupportDefs.h"

enum : type_code {
	B_ANY_TYPE = 'ANYT',
	B_BOOL_TYPE = 'BOOL',
	B_INT8_TYPE = 'BYTE',
	B_INT16_TYPE = 'SHRT',
	B_INT32_TYPE = 'LONG',
	B_INT64_TYPE = 'LLNG',
	B_FLOAT_TYPE = 'FLOT',
	B_DOUBLE_TYPE = 'DBLE',
	B_STRING_TYPE = 'CSTR',
	B_MIME_TYPE = 'MIME',
	B_RECT_TYPE = 'RECT',
	B_POINT_TYPE = 'BPNT',
	B_REF_TYPE = 'RREF',
	B_RAW_TYPE = 'RAWT',
	B_MESSAGE_TYPE = 'MSGG',
	B_POINTER_TYPE = 'PNTR'
};
