#pragma once
// What screen readers learn of the views the kit draws itself: Qt knows
// nothing of a check box, a list or a tab strip painted on a plain widget,
// so these views get accessible objects of their own (check box, list or
// tree with one child per row shown, page tab list with its tabs, grouping,
// static text, animation), made by a factory Qt asks for every widget.
#include <QAccessible>

class BView;

namespace view_accessible {

// Makes Qt ask our factory; once, before the first view's widget exists.
void install();

// Tells the screen reader of a change of the view (its widget's object);
// child is a row or tab of it, or -1. Any thread: the event goes out in the
// GUI thread, and not at all while no screen reader listens.
void notify(BView* view, QAccessible::Event event, int child = -1);

// The current part of a list (its selected row) or a tab strip (its
// selected tab) changed: it is selected, and focused while the view has the
// keyboard.
void current_changed(BView* view);

}
