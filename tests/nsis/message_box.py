"""Drives the module's message box with real X input (xdotool) through the real engine.

The installer (message_box.nsi) opens boxes through the test-only probe plug-in over its own
window; this hook finds each box on the X screen by its size, checks that it came as one X window
already showing its picture, acts on it as a user would and judges the results the installer
wrote and whether the installer's own loop ended.

The points below are the layout's; on a screen of another DPI (message_box_dpi.py) the box is
drawn `scale` times larger and every point with it.
"""
import os
import time

import wineharness
import xdriver
from xdriver import at, ended, scaled

BOX_SIZE = (353, 180)
# Points in the box, relative to its top-left corner (its layout places every control so).
TITLE_POINT = (200, 15)            # the 31-pixel title strip, over no control
CLOSE_POINT = (336, 13)            # btnClose, 325,2 23x23, inside the title strip
OK_POINT = (200, 144)              # btnOk, 158,126 84x36
RIGHT_BUTTON_POINT = (296, 144)    # btnCancel, and btnOnlyOk in the one-button form
EMPTY_POINT = (40, 140)            # background below the icon
# Pixels of the background picture that no control, text or button form covers: what a box
# shows there from its first frame on.
PICTURE_POINTS = (TITLE_POINT, EMPTY_POINT)
DRAG = (60, 40)
BOX_WAIT_S = 20
# How long a new box is watched for a second X window before it is acted on.
BOX_SETTLE_S = 0.5
GRAB_WAIT_S = 5
LOOP_END_S = 10
STAY_S = 2

# run name: [(what to do with each box in turn, its expected result)], whether the installer's
# loop ends by itself afterwards (a quit request is passed on to it).
RUNS = {
    "sequence": ([("drag, press close, ok", "2"), ("right", "2"), ("right", "2"),
                  ("escape", "1"), ("right", "0")], True),
    "okquits": ([("ok", "0")], True),
    "close": ([("close", "0")], True),
    "closeonly": ([("close", "2")], False),
}


# The size of every X window looked at, by id: no window here changes its size, and asking once
# keeps a look at the screen short enough to catch a window that lives for a few frames.
_sizes = {}


def boxes_on_screen(screen, seen, size=BOX_SIZE):
    found = []
    for window in screen.xdotool("search", "--onlyvisible", "--name", "").split():
        if window in seen:
            continue
        if window not in _sizes:
            place = screen.geometry(window)
            if place is None:
                continue
            _sizes[window] = place[2:]
        if _sizes[window] == tuple(size):
            found.append(window)
    return found


def find_box(screen, case, label, seen, scale=1):
    """The visible X window of the box's size that was not there before; None when none came.

    A window that turns layered after it was shown is first put on the screen empty, and Wine
    then replaces it with another X window: the box must come as one window, which shows its
    background picture from the first sight on. Every new box-sized window seen while the box
    settles counts."""
    size = scaled(BOX_SIZE, scale)
    points = [scaled(point, scale) for point in PICTURE_POINTS]
    deadline = time.monotonic() + BOX_WAIT_S
    while time.monotonic() < deadline:
        found = boxes_on_screen(screen, seen, size)
        if found:
            first = found[0]
            first_picture = screen.pixels(first, points, GRAB_WAIT_S)
            windows = set(found)
            settle_end = time.monotonic() + BOX_SETTLE_S
            while time.monotonic() < settle_end:
                windows.update(boxes_on_screen(screen, seen, size))
            settled = boxes_on_screen(screen, seen, size)
            if windows != {first} or settled != [first]:
                case.fail(f"{label}: the box came as {len(windows)} X windows, want one")
            elif first_picture is None or first_picture != screen.pixels(first, points,
                                                                         GRAB_WAIT_S):
                case.fail(f"{label}: the box was first seen without its picture "
                          f"({first_picture} at {points})")
            return settled[-1] if settled else None
        time.sleep(0.02)
    return None


def act(screen, case, label, window, action, scale=1):
    place = screen.geometry(window)
    if action.startswith("drag"):
        # The drag itself is a move on the screen, the same number of pixels at any DPI.
        screen.press_move_release(at(place, TITLE_POINT, scale), DRAG)
        moved = screen.geometry(window)
        if moved is None or (moved[0] - place[0], moved[1] - place[1]) != DRAG:
            case.fail(f"{label}: a drag by the title strip moved the box from {place[:2]} to "
                      f"{moved and moved[:2]}, want a move by {DRAG}")
        place = moved or place
        screen.press_move_release(at(place, CLOSE_POINT, scale), DRAG)
        after = screen.geometry(window)
        if after is None:
            case.fail(f"{label}: a press on the close button released elsewhere ended the box")
            return
        if after[:2] != place[:2]:
            case.fail(f"{label}: a press on the close button dragged the box from {place[:2]} "
                      f"to {after[:2]}")
        screen.click(*at(after, OK_POINT, scale))
    elif action == "ok":
        screen.click(*at(place, OK_POINT, scale))
    elif action == "right":
        screen.click(*at(place, RIGHT_BUTTON_POINT, scale))
    elif action == "close":
        screen.click(*at(place, CLOSE_POINT, scale))
    elif action == "escape":
        # Keys go to the window under the pointer: a click on an empty spot first.
        screen.click(*at(place, EMPTY_POINT, scale))
        screen.key("Escape")


def run_installer(case, name, boxes, loop_ends, scale=1):
    results = case.folder / "results.txt"
    if results.exists():
        results.unlink()
    screen = xdriver.Screen({**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]})
    seen = set(screen.windows(scaled(BOX_SIZE, scale)))
    proc = screen.start(case.exe, [f"/run={name}"], case.folder, case.folder / f"{name}.log")
    try:
        for index, (action, _) in enumerate(boxes, start=1):
            label = f"{name} box {index} ({action})"
            window = find_box(screen, case, label, seen, scale)
            if window is None:
                case.fail(f"{label}: no message box appeared")
                return
            seen.add(window)
            act(screen, case, label, window, action, scale)
        if loop_ends:
            if not ended(proc, LOOP_END_S):
                case.fail(f"{name}: the quit request did not end the installer's own loop")
        elif ended(proc, STAY_S):
            case.fail(f"{name}: the installer ended although its box only closed")
    finally:
        xdriver.stop(proc)
    lines = results.read_bytes().decode("utf-16").splitlines() if results.exists() else []
    for index, (action, want) in enumerate(boxes, start=1):
        got = next((line.split()[2] for line in lines
                    if line.startswith(f"result {index} ")), "<none>")
        if got != want:
            case.fail(f"{name} box {index} ({action}): result {got}, want {want}")
    if "done" not in lines:
        case.fail(f"{name}: the installer did not reach the end of its boxes")
    case.passed_checks = getattr(case, "passed_checks", 0) + len(boxes)


def run(case):
    case.build()
    for name, (boxes, loop_ends) in RUNS.items():
        run_installer(case, name, boxes, loop_ends)
