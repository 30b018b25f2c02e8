#pragma once
// Drags of messages. On a real desktop a drag runs through Qt after the
// hook that started it has returned; on the offscreen platform (the tests)
// it is only recorded.
#include "platform/support/BPoint.h"

class BBitmap;
class BMessage;
class BView;

namespace drag_private {

// Takes the image over.
void start(BView* view, const BMessage* message, BBitmap* image, BPoint offset);

}
