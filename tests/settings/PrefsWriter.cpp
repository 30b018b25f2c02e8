// Writes the main settings store again and again until it is killed. A store
// is whole when its filler is as long as its count says; each run counts on
// from the first number it is given.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/Constants.h"
#include "settings/CPrefs.h"

int main(int argc, char** argv)
{
	int32 count = argc > 1 ? static_cast<int32>(strtol(argv[1], nullptr, 10)) : 0;
	CPrefs prefs(PREFS_MAIN, PREFS_FOLDER);
	// Ready: the killer's clock starts now.
	if (write(STDOUT_FILENO, "r\n", 2) != 2)
		return 1;
	while (true) {
		prefs.MakeEmpty();
		prefs.Put("n", count);
		prefs.AddString("filler", std::string(static_cast<size_t>(count % 4096), 'f').c_str());
		if (prefs.Put() != 0)
			return 1;
		count++;
	}
}
