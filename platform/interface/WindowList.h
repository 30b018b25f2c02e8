#pragma once
// The windows of the application (GUI thread).
#include "platform/support/SupportDefs.h"

class BWindow;

namespace window_list {

void add(BWindow* window);
void remove(BWindow* window);
int32 count();
BWindow* at(int32 index);
// Shows every window and brings it to the front, the first with the launch
// token a second start handed over (LaunchToken.h; "" for none).
void activate_all(const char* token = "");
// Deletes every window that is left (the application is ending).
void delete_all();

}
