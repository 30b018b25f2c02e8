#pragma once
// The windows of the application (GUI thread).
#include "platform/support/SupportDefs.h"

class BWindow;

namespace window_list {

void add(BWindow* window);
void remove(BWindow* window);
int32 count();
BWindow* at(int32 index);
// Shows every window and brings it to the front.
void activate_all();
// Deletes every window that is left (the application is ending).
void delete_all();

}
