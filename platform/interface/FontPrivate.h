#pragma once
// The bridge between our fonts and the desktop's: the system fonts and the
// Qt font of a BFont.
#include <QFont>
#include <thread>

class BFont;

namespace font_private {

// Takes the desktop's general, bold and fixed fonts into be_plain_font,
// be_bold_font and be_fixed_font. Called when the application starts (and
// by the first measurement when no application object exists).
void init_system_fonts();
// Reads the desktop's font configuration on a thread of its own, so that
// opening the display and reading it overlap; join the thread before the
// first font is looked up.
std::thread read_font_config();
QFont to_qfont(const BFont& font);

}
