"""Drives the uninstall window of a real uninstaller with real X input (xdotool).

The installer (uninstall_window.nsi) is run silently once per run and writes the uninstaller;
the uninstaller shows the window. This hook acts on each page as a user would, lets the worker
go on with a flag file and judges the lines the uninstaller wrote: what the worker was told,
that the window's run ended only after the worker, and what NeedReboot said afterwards.
"""
import os
import time

import nsisharness
import wineharness
import xdriver
from xdriver import at, ended

WINDOW_SIZE = (498, 342)
# Points in the window, relative to its top-left corner (the layout places every control so).
REASONS = [(145, 98), (330, 158), (145, 128)]   # WordDisappear, otherReason, Slow
FEEDBACK = (240, 215)                           # reasonEdit
DELETE_PERSONAL = (127, 303)                    # ckDeletePersonalConfig
UNINSTALL = (315, 304)                          # btnUninstall (开始卸载)
FINISH = (249, 304)                             # btnUnnstallFinish (完成), page 2 only
CLOSE = (481, 13)                               # btnClose
EMPTY = (470, 250)                              # over no control on any page
WINDOW_WAIT_S = 30
LINE_WAIT_S = 30
RUN_END_S = 15
STAY_S = 1.5

# run name: (untick 删除个人配置, close on page 1, the answer the worker gets)
RUNS = {
    "full": (False, False, "1"),
    "unticked": (True, False, "0"),
    "close": (False, True, "1"),
}


def lines_of(folder):
    return nsisharness.results(folder)


def wait_for_line(folder, line, seconds=LINE_WAIT_S):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if line in lines_of(folder):
            return True
        time.sleep(0.1)
    return False


def escape(screen, place):
    # Keys go to the window under the pointer: a click on an empty spot first.
    screen.click(*at(place, EMPTY))
    screen.key("Escape")
    time.sleep(0.3)


def still_there(screen, case, label, proc, window):
    if ended(proc, STAY_S) or screen.geometry(window) is None:
        case.fail(f"{label}: the window went away")
        return False
    return True


def drive(screen, case, name, proc, window, untick, close):
    place = screen.geometry(window)
    for reason in REASONS:
        screen.click(*at(place, reason))
    # Real typing in the feedback box, Enter included: a new line, not a start.
    screen.click(*at(place, FEEDBACK))
    screen.type_text("abc")
    screen.key("Return")
    screen.type_text("def")
    if untick:
        screen.click(*at(place, DELETE_PERSONAL))
    escape(screen, place)
    if not still_there(screen, case, f"{name}: Escape on the reasons page", proc, window):
        return
    if "worker started" in lines_of(case.folder):
        case.fail(f"{name}: the worker started before 开始卸载")
    screen.click(*at(place, UNINSTALL))
    if not wait_for_line(case.folder, "worker started"):
        case.fail(f"{name}: 开始卸载 started no worker")
        return
    # The uninstalling page: 完成 is not there yet, Escape does nothing.
    screen.click(*at(place, FINISH))
    escape(screen, place)
    if not still_there(screen, case, f"{name}: the uninstalling page", proc, window):
        return
    if close:
        screen.click(*at(place, CLOSE))
        if not screen.wait_gone(window, RUN_END_S):
            case.fail(f"{name}: the close button on the uninstalling page left the window")
        if ended(proc, STAY_S):
            case.fail(f"{name}: the uninstaller ended while its worker waited")
        (case.folder / "go-on.flag").write_text("go")
        if not ended(proc, RUN_END_S):
            case.fail(f"{name}: the uninstaller did not end after its worker")
        return
    (case.folder / "go-on.flag").write_text("go")
    if not wait_for_line(case.folder, "worker finished"):
        case.fail(f"{name}: the worker did not finish")
        return
    # The farewell page: Escape leaves it, 完成 ends the run.
    time.sleep(0.5)
    escape(screen, place)
    if not still_there(screen, case, f"{name}: the farewell page", proc, window):
        return
    screen.click(*at(place, FINISH))
    if not ended(proc, RUN_END_S):
        case.fail(f"{name}: 完成 did not end the window's run")


def judge(case, name, answer):
    lines = lines_of(case.folder)
    for line in lines:
        if line.startswith("FAIL"):
            case.fail(f"{name}: {line}")
    want = [f"delete personal {answer}", "worker finished", "window run ended", "NeedReboot 1",
            "done"]
    for line in want:
        if line not in lines:
            case.fail(f"{name}: no line '{line}' in {lines}")
    if "worker finished" in lines and "window run ended" in lines and \
            lines.index("worker finished") > lines.index("window run ended"):
        case.fail(f"{name}: the window's run ended before its worker finished")
    if "product still there" in lines:
        case.fail(f"{name}: the uninstall function did not remove the product")
    case.passed_checks = getattr(case, "passed_checks", 0) + sum(
        1 for line in lines if line.startswith("ok "))


def run_once(case, name, untick, close, answer):
    installer = case.folder / "setup.exe"
    for stale in ("results.txt", "go-on.flag", "uninst.exe"):
        (case.folder / stale).unlink(missing_ok=True)
    if nsisharness.run(installer, timeout=60) != 0 or not (case.folder / "uninst.exe").exists():
        case.fail(f"{name}: the installer wrote no uninstaller")
        return
    screen = xdriver.Screen({**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]})
    seen = set(screen.windows(WINDOW_SIZE))
    # _?= keeps the uninstaller in its folder instead of a copy in the temporary folder.
    proc = screen.start(case.folder / "uninst.exe", [f"/run={name}", f"_?={wineharness.windows_path(case.folder)}"],
                        case.folder, case.folder / f"{name}.log")
    try:
        window = screen.wait_window(WINDOW_SIZE, seen, WINDOW_WAIT_S)
        if window is None:
            case.fail(f"{name}: no uninstall window appeared")
            return
        drive(screen, case, name, proc, window, untick, close)
    finally:
        xdriver.stop(proc)
    judge(case, name, answer)


def run(case):
    case.build(exe=case.folder / "setup.exe")
    for name, (untick, close, answer) in RUNS.items():
        run_once(case, name, untick, close, answer)
