"""The module's windows' icons read back from outside, as the taskbar and Alt+Tab read them: a
real installer shows the install window, then the uninstall window; Wine hands each window's
small and large icon to X as _NET_WM_ICON, which xprop reads; then the window is closed with its
close button. (Under Wine an icon handle is the process's own, so WM_GETICON from another
program gives nothing: X is where the taskbar finds the icons.)
"""
import os
import re
import subprocess

import wineharness
import xdriver
from xdriver import at

WINDOW_WAIT_S = 30
END_WAIT_S = 20
# The system's small and large icon sizes under Wine here.
WANT_SIZES = [(16, 16), (32, 32)]
WINDOWS = [  # (argument, size, close button point)
    ("install", (520, 391), (503, 12)),     # btnClosePageStart 492,1 23x23
    ("uninstall", (498, 342), (481, 13)),   # btnClose 470,2 23x23
]


def icon_sizes(screen, window):
    """The sizes of the icons in the X window's _NET_WM_ICON, in the order listed."""
    output = subprocess.run(["xprop", "-id", str(window), "_NET_WM_ICON"], capture_output=True,
                            text=True, timeout=20, env=screen.env).stdout
    return [(int(w), int(h)) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", output)]


def run(case):
    exe = case.build()
    screen = xdriver.Screen({**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]})
    for name, size, close in WINDOWS:
        seen = set(screen.windows(size))
        proc = screen.start(exe, [f"/window={name}"], case.folder, case.folder / f"{name}.log")
        try:
            window = screen.wait_window(size, seen, timeout=WINDOW_WAIT_S)
            if window is None:
                case.fail(f"{name}: no window appeared")
                continue
            got = sorted(icon_sizes(screen, window))
            if got != WANT_SIZES:
                case.fail(f"{name} window's icons: got sizes {got} want {WANT_SIZES}")
            else:
                case.passed_checks = getattr(case, "passed_checks", 0) + 1
            screen.click(*at(screen.geometry(window), close))
            if not xdriver.ended(proc, END_WAIT_S):
                case.fail(f"{name}: the close button did not end the program")
        finally:
            xdriver.stop(proc)
