"""The example setup program and its uninstaller (examples/setup/vantrime_setup.nsi), built and
run through the real engine, both windows driven with real X input, and what they did checked
from outside: the file system, the registry (both views), the restart list, the shortcuts and a
process the setup had to end.

The setup runs under a name that carries a channel id, a package id and a VIP number, with a
/qudao= option, from a temporary folder outside the repository, and is told to install into
another folder there (typed into the custom panel). Before it runs, an older IME file sits in
the system folder, an older core library in the release folder, an earlier release's data and
settings keys, the update task's key, and a running settings program. Everything the runs made
in the prefix is removed again and the restart list is put back as it was. The scenario (the
fixtures, the points clicked, the facts checked, the clean-up) lives in tools/examplesetup.py,
which the demo shares.
"""
import contextlib
import os
import pathlib
import shutil
import tempfile
import time

import examplesetup
import nsisharness
import wineharness
import xdriver
from examplesetup import (END_WAIT_S, INSTALL_DONE, INSTALL_NOW, INSTALL_SIZE, CUSTOM_SHOW,
                          LINK_FOLDER, PATH_EDIT, PRODUCT_KEY, SCRIPT, SETUP_ARGS, SETUP_NAME,
                          START_UNINSTALL, UNINSTALL_DONE, UNINSTALL_SIZE, VERSION, WINDOW_WAIT_S,
                          WORK_WAIT_S, reg_value, wait_for)
from xdriver import at


def expect(case, label, got, want):
    if got != want:
        case.fail(f"{label}: got {got!r} want {want!r}")
    else:
        case.passed_checks = getattr(case, "passed_checks", 0) + 1


def expect_all(case, facts):
    for label, got, want in facts:
        expect(case, label, got, want)


@contextlib.contextmanager
def running(screen, program, args, work, log_name):
    """A program of the test on the display, stopped at the end if it still runs."""
    proc = screen.start(program, args, work, work / log_name)
    try:
        yield proc
    finally:
        xdriver.stop(proc)


def appeared(case, screen, failure, size, seen):
    """The new window of that size and its place, or (None, None) after telling the case."""
    window = screen.wait_window(size, seen, timeout=WINDOW_WAIT_S)
    if window is None:
        case.fail(f"{failure} appeared")
        return None, None
    return window, screen.geometry(window)


def click_until_gone(screen, proc, window, point, seconds):
    """Clicks POINT of WINDOW until the program ends: the point is a harmless spot (a progress
    bar) until the window reaches the page whose button lies there."""
    place = screen.geometry(window)
    deadline = time.monotonic() + seconds
    while place is not None and time.monotonic() < deadline:
        screen.click(*at(place, point))
        if xdriver.ended(proc, 1.0):
            return True
        place = screen.geometry(window) or place
    return xdriver.ended(proc, END_WAIT_S)


# ---- the two runs ------------------------------------------------------------------------------

def install(case, screen, setup_exe, work, install_dir):
    seen = set(screen.windows(INSTALL_SIZE))
    with running(screen, setup_exe, SETUP_ARGS, work, "setup.log") as proc:
        window, place = appeared(case, screen, "setup: no install window", INSTALL_SIZE, seen)
        if window is None:
            return False
        screen.click(*at(place, CUSTOM_SHOW))
        screen.replace_text(*at(place, PATH_EDIT), wineharness.windows_path(install_dir))
        screen.click(*at(place, INSTALL_NOW))
        uninstaller = install_dir / VERSION / "Uninstall.exe"
        if not wait_for(uninstaller.exists, WORK_WAIT_S):
            where = reg_value(PRODUCT_KEY, "InstallDir")
            case.fail(f"setup: nothing was installed into {install_dir}; the setup names "
                      f"{where and where[1]!r} as its folder (see {work / 'setup.log'})")
            return False
        if not click_until_gone(screen, proc, window, INSTALL_DONE, WORK_WAIT_S):
            case.fail("setup: 安装完成 did not end the setup")
            return False
        expect(case, "setup exit code", proc.returncode, 0)
    return True


def uninstall(case, screen, release_dir, work):
    seen = set(screen.windows(UNINSTALL_SIZE))
    # _?= runs the uninstaller in place, so the test waits for the run itself.
    args = [f"_?={wineharness.windows_path(release_dir)}"]
    with running(screen, release_dir / "Uninstall.exe", args, work, "uninstall.log") as proc:
        window, place = appeared(case, screen, "uninstall: no uninstall window", UNINSTALL_SIZE,
                                 seen)
        if window is None:
            return False
        screen.click(*at(place, START_UNINSTALL))
        if not wait_for(lambda: not LINK_FOLDER.exists(), WORK_WAIT_S):
            case.fail("uninstall: the Start-menu folder stayed")
        if not click_until_gone(screen, proc, window, UNINSTALL_DONE, WORK_WAIT_S):
            case.fail("uninstall: 完成 did not end the uninstaller")
            return False
        expect(case, "uninstall exit code", proc.returncode, 0)
    return True


def install_and_remove(case, setup_exe):
    """Installs with SETUP_EXE, checks, removes with its uninstaller, checks, puts all back."""
    foreign = examplesetup.foreign_state()
    if foreign:
        case.fail(f"the prefix already holds parts of the product, not ours to change: {foreign}")
        return
    work = pathlib.Path(tempfile.mkdtemp(prefix="vovavizo-examples-"))
    restart_list = nsisharness.RestartList(work)
    restart_list.save()
    try:
        named = work / SETUP_NAME
        shutil.copy(setup_exe, named)
        install_dir = work / "vantrime"
        settings_exe = examplesetup.lay_out_fixtures(work, install_dir / VERSION)
        screen = xdriver.Screen({**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]})
        with running(screen, settings_exe, [], work, "settings.log") as settings_program:
            installed = install(case, screen, named, work, install_dir)
            xdriver.ended(settings_program, END_WAIT_S)
            if installed:
                expect_all(case, examplesetup.installed_facts(install_dir, settings_program,
                                                              restart_list))
        if installed:
            after_setup = restart_list.added()
            if uninstall(case, screen, install_dir / VERSION, work):
                expect_all(case, examplesetup.removed_facts(install_dir, restart_list,
                                                            after_setup))
    finally:
        restart_list.restore()
        examplesetup.put_back()
        shutil.rmtree(work, ignore_errors=True)
        expect(case, "the prefix as it was found", examplesetup.foreign_state(), [])


def run(case):
    exe = nsisharness.build(SCRIPT, case.folder / "vantrime_setup.exe")
    install_and_remove(case, exe)
