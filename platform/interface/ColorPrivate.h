#pragma once
// Takes the desktop's palette into ui_color (GUI thread, when the
// application starts). Until then, and on the offscreen and minimal
// platforms, ui_color gives the classic colours with the panel in grey 216.
namespace color_private {

void init_system_colors();

}
