#pragma once
// The desktop's applications as the roster sees them: the file manager, the
// mail composer, the platform's own file-type window, and what sending them
// a message does.
#include "platform/support/SupportDefs.h"

class BLooper;
class BMessage;

namespace roster_private {

bool is_running(const char* signature);
// Hands a message to the running application of that signature.
status_t send(const char* signature, const BMessage& message);
// A stand-in application of the platform that runs inside this process
// (looper null: it ended).
void set_stand_in(const char* signature, BLooper* looper);

}
