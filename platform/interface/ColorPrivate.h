#pragma once
// Takes the desktop's palette into ui_color (GUI thread, when the
// application starts). Until then, and on the offscreen and minimal
// platforms, ui_color gives the classic colours with the panel in grey 216.
#include "platform/support/rgb_color.h"

namespace color_private {

void init_system_colors();
// The 256 colours of the 8-bit palette, without building the rest of the
// colour map.
const rgb_color* palette_colors();

}
