#pragma once
// Work handed to the GUI thread from any thread. Tasks wait in a queue of
// our own (a mutex and an eventfd that Qt's loop watches), so nothing that a
// worker hands over passes through Qt's cross-thread machinery. The GUI
// thread is the thread of Qt's application object.
#include <functional>

namespace gui_queue {

// Makes the calling thread the GUI thread when it is the thread of Qt's
// application object; the platform calls it whenever it makes a looper.
void attach();
// Runs the task in the GUI thread from its event loop, in posting order.
// Tasks posted before attach wait for it.
void post(std::function<void()> task);
// At once in the GUI thread, else as post.
void run_in_gui(std::function<void()> task);
// The calling thread is the GUI thread (false before an application object
// exists).
bool in_gui_thread();
// Runs every task waiting now (GUI thread); tasks posted while they run
// wait for the next drain or the loop's next turn.
void drain();

}
