#!/usr/bin/env python3
"""Real X input for the windows of the module under Wine and Xvfb, through xdotool.

  xdotool(*args)                  one xdotool call, its output
  geometry(window)                (x, y, width, height) of an X window, or None when it is gone
  visible_windows()               the visible X windows now
  windows_of_size(size, seen)     visible X windows of that size not in `seen`, oldest first
  find_window(size, seen, wait)   the newest such window once it has settled, or None
  click(point), at(place, point)  a left click at a screen point; a point of a window

Wine makes a window's X window anew when the window turns layered at its first paint, so a
window is looked for again once it has had a moment to settle. Keys go to the window under the
pointer (there is no window manager): click an empty spot of the window before typing.
"""
import subprocess
import time

SETTLE_S = 0.5
POLL_S = 0.1


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                          timeout=20).stdout


def geometry(window):
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", window).splitlines():
        key, _, value = line.partition("=")
        values[key] = value
    if "X" not in values:
        return None
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def visible_windows():
    return set(xdotool("search", "--onlyvisible", "--name", "").split())


def windows_of_size(size, seen):
    found = []
    for window in sorted(visible_windows(), key=int):
        if window not in seen:
            place = geometry(window)
            if place and tuple(place[2:]) == tuple(size):
                found.append(window)
    return found


def find_window(size, seen, wait):
    deadline = time.monotonic() + wait
    while time.monotonic() < deadline:
        if windows_of_size(size, seen):
            time.sleep(SETTLE_S)
            settled = windows_of_size(size, seen)
            if settled:
                return settled[-1]
        time.sleep(POLL_S)
    return None


def click(point):
    xdotool("mousemove", *point)
    time.sleep(0.2)
    xdotool("click", 1)


def at(place, point):
    return place[0] + point[0], place[1] + point[1]
