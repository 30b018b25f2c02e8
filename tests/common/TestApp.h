#pragma once
// The one application object of a view test, with HOME and the settings
// folder in a temporary folder, and ways to let its event loop run.
#include <functional>

#include "platform/app/BApplication.h"
#include "platform/support/rgb_color.h"

class BBitmap;
class BView;

BApplication* test_app();
// Runs the event loop until done() holds or the time is up; gives done().
bool run_until(const std::function<bool()>& done, int milliseconds = 3000);
void run_for(int milliseconds);
// The view as it shows, rendered offscreen (the caller owns it).
BBitmap* picture_of(BView* view);
