"""Drives the module's message box with real X input (xdotool) through the real engine.

The installer (message_box.nsi) opens boxes through the test-only probe plug-in over its own
window; this hook finds each box on the X screen by its size, checks that it came as one X window
already showing its picture, acts on it as a user would and judges the results the installer
wrote and whether the installer's own loop ended.
"""
import contextlib
import os
import subprocess
import time

import wineharness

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


# The size of every X window looked at, by id: no window here changes its size, and asking once
# keeps a look at the screen short enough to catch a window that lives for a few frames.
_sizes = {}


def boxes_on_screen(seen):
    found = []
    for window in xdotool("search", "--onlyvisible", "--name", "").split():
        if window in seen:
            continue
        if window not in _sizes:
            place = geometry(window)
            if place is None:
                continue
            _sizes[window] = place[2:]
        if _sizes[window] == BOX_SIZE:
            found.append(window)
    return found


def picture_at(window, points):
    """The colours of the window's pixels at the points, as the X screen shows them."""
    place = geometry(window)
    if place is None:
        return None
    try:
        grab = subprocess.run(["import", "-window", str(window), "-depth", "8", "rgb:-"],
                              capture_output=True, timeout=GRAB_WAIT_S).stdout
    except subprocess.TimeoutExpired:
        # import waits on a window that is destroyed while it reads it.
        return None
    width, height = place[2:]
    if len(grab) != width * height * 3:
        return None
    return [tuple(grab[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x, y in points]


def find_box(case, label, seen):
    """The visible X window of the box's size that was not there before; None when none came.

    A window that turns layered after it was shown is first put on the screen empty, and Wine
    then replaces it with another X window: the box must come as one window, which shows its
    background picture from the first sight on. Every new box-sized window seen while the box
    settles counts."""
    deadline = time.monotonic() + BOX_WAIT_S
    while time.monotonic() < deadline:
        found = boxes_on_screen(seen)
        if found:
            first = found[0]
            first_picture = picture_at(first, PICTURE_POINTS)
            windows = set(found)
            settle_end = time.monotonic() + BOX_SETTLE_S
            while time.monotonic() < settle_end:
                windows.update(boxes_on_screen(seen))
            settled = boxes_on_screen(seen)
            if windows != {first} or settled != [first]:
                case.fail(f"{label}: the box came as {len(windows)} X windows, want one")
            elif first_picture is None or first_picture != picture_at(first, PICTURE_POINTS):
                case.fail(f"{label}: the box was first seen without its picture "
                          f"({first_picture} at {PICTURE_POINTS})")
            return settled[-1] if settled else None
        time.sleep(0.02)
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


def act(case, label, window, action):
    place = geometry(window)
    if action.startswith("drag"):
        press_move_release(at(place, TITLE_POINT), DRAG)
        moved = geometry(window)
        if moved is None or (moved[0] - place[0], moved[1] - place[1]) != DRAG:
            case.fail(f"{label}: a drag by the title strip moved the box from {place[:2]} to "
                      f"{moved and moved[:2]}, want a move by {DRAG}")
        place = moved or place
        press_move_release(at(place, CLOSE_POINT), DRAG)
        after = geometry(window)
        if after is None:
            case.fail(f"{label}: a press on the close button released elsewhere ended the box")
            return
        if after[:2] != place[:2]:
            case.fail(f"{label}: a press on the close button dragged the box from {place[:2]} "
                      f"to {after[:2]}")
        click(at(after, OK_POINT))
    elif action == "ok":
        click(at(place, OK_POINT))
    elif action == "right":
        click(at(place, RIGHT_BUTTON_POINT))
    elif action == "close":
        click(at(place, CLOSE_POINT))
    elif action == "escape":
        # Keys go to the window under the pointer: a click on an empty spot first.
        click(at(place, EMPTY_POINT))
        time.sleep(0.3)
        xdotool("key", "Escape")


def ended(proc, seconds):
    try:
        proc.wait(timeout=seconds)
        return True
    except subprocess.TimeoutExpired:
        return False


def run_installer(case, name, boxes, loop_ends):
    results = case.folder / "results.txt"
    if results.exists():
        results.unlink()
    env = {**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]}
    seen = set(xdotool("search", "--onlyvisible", "--name", "").split())
    with open(case.folder / f"{name}.log", "wb") as out:
        proc = subprocess.Popen(["wine", str(case.exe), f"/run={name}"], env=env, stdout=out,
                                stderr=out, stdin=subprocess.DEVNULL, start_new_session=True,
                                cwd=str(case.folder))
    try:
        for index, (action, _) in enumerate(boxes, start=1):
            label = f"{name} box {index} ({action})"
            window = find_box(case, label, seen)
            if window is None:
                case.fail(f"{label}: no message box appeared")
                return
            seen.add(window)
            act(case, label, window, action)
        if loop_ends:
            if not ended(proc, LOOP_END_S):
                case.fail(f"{name}: the quit request did not end the installer's own loop")
        elif ended(proc, STAY_S):
            case.fail(f"{name}: the installer ended although its box only closed")
    finally:
        if proc.poll() is None:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(proc.pid, 9)
            proc.wait()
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
