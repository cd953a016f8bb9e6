#!/usr/bin/env python3
"""Real X input and screen reading for the module's windows under Wine and Xvfb (xdotool,
ImageMagick), shared by the nsis cases and the demo.

  Screen(env)                 the display of a wineharness session
    .windows(size)            visible X windows of that size
    .wait_window(size, seen)  a new one, once Wine has settled it
    .geometry(window)         x, y, width, height, or None once it is gone
    .pixels(window, points)   the colours the X screen shows at points of a window
    .click(x, y), .key(name), .type_text(text), .replace_text(x, y, text)
    .press_move_release(start, delta)
    .screenshot(path, region)
    .start(exe, args, folder, log)   a Windows program under Wine in its own process group
  at(place, point, scale), scaled(point, scale)   layout points on a window drawn at a scale
  ended(proc, seconds), stop(proc)

Keys go to the window under the pointer (there is no window manager to give focus): click an
empty spot of the window first.
"""
import contextlib
import os
import subprocess
import time

SETTLE_S = 0.5
POLL_S = 0.1


class Screen:
    def __init__(self, env):
        self.env = env

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                              timeout=20, env=self.env).stdout

    def geometry(self, window):
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", window).splitlines():
            key, _, value = line.partition("=")
            values[key] = value
        if "X" not in values:
            return None
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def windows(self, size):
        found = []
        for window in self.xdotool("search", "--onlyvisible", "--name", "").split():
            place = self.geometry(window)
            if place and place[2:] == tuple(size):
                found.append(window)
        return found

    def visible(self, window):
        return window in self.xdotool("search", "--onlyvisible", "--name", "").split()

    def wait_window(self, size, seen=(), timeout=20):
        """The newest visible window of `size` not in `seen`, or None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if [w for w in self.windows(size) if w not in seen]:
                time.sleep(SETTLE_S)
                settled = [w for w in self.windows(size) if w not in seen]
                if settled:
                    return settled[-1]
            time.sleep(POLL_S)
        return None

    def wait_gone(self, window, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.visible(window):
                return True
            time.sleep(POLL_S)
        return False

    def click(self, x, y):
        self.xdotool("mousemove", x, y)
        time.sleep(0.2)
        self.xdotool("click", 1)
        time.sleep(0.2)

    def key(self, name):
        self.xdotool("key", name)
        time.sleep(0.2)

    def type_text(self, text):
        self.xdotool("type", "--delay", 30, text)
        time.sleep(0.2)

    def replace_text(self, x, y, text):
        """Types `text` over the whole text of the entry at (x, y) and ends the entry with Enter.
        A click puts the caret at the pointer; the whole text is selected from the keyboard."""
        self.click(x, y)
        self.key("End")
        self.key("shift+Home")
        self.type_text(text)
        self.key("Return")

    def press_move_release(self, start, delta, steps=6):
        """A drag: the button pressed at `start`, moved by `delta` in steps, released."""
        x, y = start
        self.xdotool("mousemove", x, y)
        time.sleep(0.2)
        self.xdotool("mousedown", 1)
        time.sleep(0.2)
        for step in range(1, steps + 1):
            self.xdotool("mousemove", x + delta[0] * step // steps, y + delta[1] * step // steps)
            time.sleep(0.05)
        time.sleep(0.2)
        self.xdotool("mouseup", 1)
        time.sleep(0.4)

    def pixels(self, window, points, timeout=5):
        """The colours of the window's pixels at the points, as the X screen shows them; None
        when the window went or could not be read."""
        place = self.geometry(window)
        if place is None:
            return None
        try:
            grab = subprocess.run(["import", "-window", str(window), "-depth", "8", "rgb:-"],
                                  capture_output=True, timeout=timeout, env=self.env).stdout
        except subprocess.TimeoutExpired:
            # import waits on a window that is destroyed while it reads it.
            return None
        width, height = place[2:]
        if len(grab) != width * height * 3:
            return None
        return [tuple(grab[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x, y in points]

    def screenshot(self, path, region=None):
        """The screen, or the part (x, y, width, height) of it, as a PNG."""
        crop = []
        if region:
            x, y, width, height = region
            crop = ["-crop", f"{width}x{height}+{x}+{y}", "+repage"]
        subprocess.run(["import", "-window", "root", *crop, str(path)], timeout=60, env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def start(self, exe, args, folder, log):
        """Runs `exe` under Wine on this display, in its own process group (see stop)."""
        with open(log, "wb") as out:
            return subprocess.Popen(["wine", str(exe), *map(str, args)], env=self.env, stdout=out,
                                    stderr=out, stdin=subprocess.DEVNULL, start_new_session=True,
                                    cwd=str(folder))


def scaled(point, scale=1):
    """A layout point (or size) in the pixels of a window drawn at `scale` (2 on a 200 %
    screen), rounded as the kit rounds edges."""
    return tuple(int(value * scale + 0.5) for value in point)


def at(place, point, scale=1):
    """A layout point of a window's client area on the screen (the module's windows have no
    frame), the window drawn at `scale`."""
    x, y = scaled(point, scale)
    return place[0] + x, place[1] + y


def ended(proc, seconds):
    try:
        proc.wait(timeout=seconds)
        return True
    except subprocess.TimeoutExpired:
        return False


def stop(proc):
    """Ends a program started by Screen.start that is still running, with its process group."""
    if proc.poll() is None:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(proc.pid, 9)
        proc.wait()
