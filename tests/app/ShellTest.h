#pragma once
// What the shell's tests share: one application object for the whole
// executable, living in a temporary home with its own settings folder, and
// small helpers to drive the event loop.
#include <functional>
#include <string>

class CTabIllegal;
class CVolumeItem;
class CWin;

namespace shelltest {

// The temporary home of this test run ($HOME; settings in $HOME/config).
const std::string& Home();
// $XDG_CONFIG_HOME/Typewarden and its "Settings" file.
std::string SettingsFolder();
std::string SettingsFile();
// Removes the settings folder and empties the main store: a first start.
void ForgetSettings();

// Runs the event loop until the condition holds or the time is up; gives the
// condition's last value.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 5000);
// Runs the event loop for a while.
void Pump(int milliseconds = 20);

// The newest main window of the application, or null.
CWin* LastWindow();

// The checker's box of the volume that holds "/" (a big one: a scan of it
// lasts), or null when that volume is not listed.
CVolumeItem* RootVolumeBox(CTabIllegal* checker);

}
