# Reads the real program's window through the AT-SPI bus, as a screen reader
# does: starts the program, ticks the volume box named on the command line
# and presses the check button through their accessible actions, waits for
# the scan's findings and opens the first group, then prints the window's tree, one object a line:
# indent, role, "|", name, "|", states, "|", extents on the screen (x,y,width,height).
# usage: screen_reader.py PROGRAM VOLUME
import os
import subprocess
import sys
import time

import pyatspi

CHECK = "Check for illegal MIME Types"
WATCHDOG = 60


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        found = desktop.getChildAtIndex(index)
        if found is not None and found.name == "typewarden" and found.childCount > 0:
            return found
    return None


def find(node, role, name):
    if node.getRoleName() == role and node.name == name:
        return node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        found = find(child, role, name) if child is not None else None
        if found is not None:
            return found
    return None


def act(node, action):
    actions = node.queryAction()
    for index in range(actions.nActions):
        if actions.getName(index) == action:
            return actions.doAction(index)
    return False


def wait_for(what):
    deadline = time.monotonic() + WATCHDOG
    while time.monotonic() < deadline:
        found = what()
        if found:
            return found
        time.sleep(0.1)
    return None


def extents(node):
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return "%d,%d,%d,%d" % (box.x, box.y, box.width, box.height)
    except NotImplementedError:
        return ""


def dump(node, depth=0):
    states = sorted(pyatspi.stateToString(state) for state in node.getState().getStates())
    name = node.name.replace("\n", "\\n")
    print("%s%s|%s|%s|%s" % ("  " * depth, node.getRoleName(), name, ",".join(states),
                             extents(node)))
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            dump(child, depth + 1)


def main():
    program, volume = sys.argv[1], sys.argv[2]
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    child = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL)
    try:
        app = wait_for(application)
        if app is None:
            print("no application on the bus")
            return 1
        box = wait_for(lambda: find(app, "check box", volume))
        if box is None or not act(box, "Toggle"):
            print("no volume box to tick")
            return 1
        button = find(app, "push button", CHECK)
        if button is None or not wait_for(lambda: button.getState().contains(pyatspi.STATE_ENABLED)):
            print("the check button was not enabled")
            return 1
        act(button, "Press")
        tree = find(app, "tree", "Illegal MIME Types")
        done = lambda: tree.childCount > 0 and find(app, "push button", CHECK) is not None
        if not wait_for(done):
            print("no findings")
        # The first group opened as a reader's user opens it.
        elif act(tree.getChildAtIndex(0), "Toggle"):
            wait_for(lambda: tree.childCount > 1)
        dump(app)
    finally:
        child.terminate()
        child.wait()
    return 0


sys.exit(main())
