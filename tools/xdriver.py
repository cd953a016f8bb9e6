"""Real X input for the module's windows under Wine and Xvfb, as the nsis tests and the demo
use it.

  xdotool(*args)                 one xdotool call, its output
  geometry(window)               (x, y, width, height) of an X window, or None
  visible_windows()              the visible X windows now, as a set
  find_window(seen, size, wait)  a new visible window of that size, once it has settled
  click(point), press_move_release(start, delta), at(place, point)
  start(exe, args, folder, log)  a Windows program under Wine in its own process group
  ended(proc, seconds), stop(proc)
"""
import contextlib
import os
import subprocess
import time

import wineharness

# Wine makes the X window anew when a window turns layered at its first paint, so a window
# is looked for again once it has had this long to settle.
SETTLE_S = 0.5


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


def windows_of_size(seen, size):
    found = []
    for window in xdotool("search", "--onlyvisible", "--name", "").split():
        if window not in seen:
            place = geometry(window)
            if place and place[2:] == tuple(size):
                found.append(window)
    return found


def find_window(seen, size, wait):
    """A visible X window of `size` that is not in `seen`, or None after `wait` seconds."""
    deadline = time.monotonic() + wait
    while time.monotonic() < deadline:
        if windows_of_size(seen, size):
            time.sleep(SETTLE_S)
            settled = windows_of_size(seen, size)
            if settled:
                return settled[-1]
        time.sleep(0.1)
    return None


def press_move_release(start, delta):
    x, y = start
    xdotool("mousemove", x, y)
    time.sleep(0.2)
    xdotool("mousedown", 1)
    time.sleep(0.2)
    steps = 6
    for step in range(1, steps + 1):
        xdotool("mousemove", x + delta[0] * step // steps, y + delta[1] * step // steps)
        time.sleep(0.05)
    time.sleep(0.2)
    xdotool("mouseup", 1)
    time.sleep(0.4)


def click(point):
    xdotool("mousemove", *point)
    time.sleep(0.2)
    xdotool("click", 1)


def at(place, point):
    return place[0] + point[0], place[1] + point[1]


def start(exe, args, folder, log):
    env = {**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]}
    with open(log, "wb") as out:
        return subprocess.Popen(["wine", str(exe), *args], env=env, stdout=out, stderr=out,
                                stdin=subprocess.DEVNULL, start_new_session=True,
                                cwd=str(folder))


def ended(proc, seconds):
    try:
        proc.wait(timeout=seconds)
        return True
    except subprocess.TimeoutExpired:
        return False


def stop(proc):
    """Ends a program that is still running, with its process group (only ours)."""
    if proc.poll() is None:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(proc.pid, 9)
        proc.wait()
