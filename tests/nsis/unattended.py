"""The example setup program and its uninstaller started with the engine's /S: no window
appears (watched from outside, by the windows' sizes), and the files, links and registry values
are those a clicked-through run leaves (the facts of tools/examplesetup.py). Once into the
default folder, once with /D= naming a folder with spaces; /D= with a relative folder runs
nothing; and the same program, which declares SilentInstall silent, still shows its window
without /S. Everything the runs made is removed again.
"""
import os
import pathlib
import shutil
import sys
import tempfile
import time

import examplesetup
import nsisharness
import wineharness
import xdriver
from examplesetup import (BOX_SIZE, DRIVE_C, END_WAIT_S, INSTALL_SIZE, SCRIPT, SETUP_NAME,
                          UNINSTALL_SIZE, VERSION, WORK_WAIT_S)
from xdriver import at

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from examples import appeared, expect, expect_all, running  # noqa: E402

# The install window, the uninstall window and the message box, by their layouts' sizes.
MODULE_WINDOW_SIZES = [INSTALL_SIZE, UNINSTALL_SIZE, BOX_SIZE]
CLOSE_START_PAGE = (503, 12)   # btnClosePageStart 492,1 23x23
# The folder the install window first shows, as the 32-bit setup sees it under WOW64.
DEFAULT_DIR = DRIVE_C / "Program Files (x86)" / "vantrime"
DEFAULT_WINDOWS_DIR = r"C:\Program Files (x86)\vantrime"


def module_windows(screen):
    return {w for size in MODULE_WINDOW_SIZES for w in screen.windows(size)}


def run_without_window(case, screen, program, args, work, log_name):
    """Runs PROGRAM to its end, watching for a window of the module; True when it ended with
    exit code 0 and none appeared."""
    seen = module_windows(screen)
    with running(screen, program, args, work, log_name) as proc:
        deadline = time.monotonic() + WORK_WAIT_S
        shown = set()
        while proc.poll() is None and time.monotonic() < deadline:
            shown |= module_windows(screen) - seen
            time.sleep(0.2)
        if proc.poll() is None:
            case.fail(f"{program.name} {' '.join(args)}: did not end (see {work / log_name})")
            return False
        expect(case, f"{program.name} {' '.join(args)}: windows that appeared", sorted(shown), [])
        expect(case, f"{program.name} {' '.join(args)}: exit code", proc.returncode, 0)
        return not shown and proc.returncode == 0


def install_and_remove(case, setup_exe, install_dir, windows_dir, folder_args):
    foreign = examplesetup.foreign_state()
    if foreign or install_dir.exists():
        case.fail(f"the prefix already holds parts of the product, not ours to change: "
                  f"{foreign or install_dir}")
        return
    work = pathlib.Path(tempfile.mkdtemp(prefix="vovavizo-unattended-"))
    restart_list = nsisharness.RestartList(work)
    restart_list.save()
    try:
        named = work / SETUP_NAME
        shutil.copy(setup_exe, named)
        settings_exe = examplesetup.lay_out_fixtures(work, install_dir / VERSION)
        screen = xdriver.Screen({**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]})
        with running(screen, settings_exe, [], work, "settings.log") as settings_program:
            installed = run_without_window(case, screen, named, ["/qudao=5566", "/S", *folder_args],
                                           work, "setup.log")
            xdriver.ended(settings_program, END_WAIT_S)
            if installed:
                # /S is also the channel rules' "/s" option.
                expect_all(case, examplesetup.installed_facts(
                    install_dir, settings_program, restart_list, windows_dir, channel_flag="1"))
        if installed:
            after_setup = restart_list.added()
            release = f"{windows_dir}\\{VERSION}"
            # _?= runs the uninstaller in place, so its end is the end of the work; like /D=
            # the engine takes it unquoted only.
            if run_without_window(case, screen, install_dir / VERSION / "Uninstall.exe",
                                  ["/S", *f"_?={release}".split(" ")], work, "uninstall.log"):
                expect_all(case, examplesetup.removed_facts(install_dir, restart_list,
                                                            after_setup, windows_dir))
    finally:
        restart_list.restore()
        examplesetup.put_back()
        shutil.rmtree(install_dir, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)
        expect(case, "the prefix as it was found", examplesetup.foreign_state(), [])


def refused_folder_runs_nothing(case, setup_exe):
    default_existed = True
    work = pathlib.Path(tempfile.mkdtemp(prefix="vovavizo-unattended-"))
    try:
        screen = xdriver.Screen({**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]})
        named = work / SETUP_NAME
        shutil.copy(setup_exe, named)
        default_existed = DEFAULT_DIR.exists()
        run_without_window(case, screen, named, ["/S", "/D=relative", "folder"], work, "refused.log")
        expect(case, "/D=relative: nothing installed",
               [examplesetup.foreign_state(), (work / "relative folder").exists(),
                DEFAULT_DIR.exists() and not default_existed], [[], False, False])
    finally:
        examplesetup.put_back()
        if not default_existed:
            shutil.rmtree(DEFAULT_DIR, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


def window_without_switch(case, setup_exe):
    """SilentInstall silent hides the engine's pages only: without /S the window shows."""
    work = pathlib.Path(tempfile.mkdtemp(prefix="vovavizo-unattended-"))
    try:
        screen = xdriver.Screen({**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]})
        seen = set(screen.windows(INSTALL_SIZE))
        with running(screen, setup_exe, [], work, "shown.log") as proc:
            window, place = appeared(case, screen, "SilentInstall silent without /S: no install "
                                     "window", INSTALL_SIZE, seen)
            if window is None:
                return
            screen.click(*at(place, CLOSE_START_PAGE))
            expect(case, "the start page's close button ends the setup",
                   xdriver.ended(proc, END_WAIT_S), True)
        expect(case, "closed before installing: nothing installed",
               examplesetup.foreign_state(), [])
    finally:
        examplesetup.put_back()
        shutil.rmtree(work, ignore_errors=True)


def run(case):
    exe = nsisharness.build(SCRIPT, case.folder / "vantrime_setup.exe")
    install_and_remove(case, exe, DEFAULT_DIR, DEFAULT_WINDOWS_DIR, [])
    spaced = pathlib.Path(tempfile.mkdtemp(prefix="vovavizo-unattended-dir-")) / "my vantrime ime"
    try:
        # One argument per word: Wine would quote an argument with spaces, and the engine takes
        # /D= only unquoted, as typed.
        install_and_remove(case, exe, spaced, wineharness.windows_path(spaced),
                           f"/D={wineharness.windows_path(spaced)}".split(" "))
    finally:
        shutil.rmtree(spaced.parent, ignore_errors=True)
    refused_folder_runs_nothing(case, exe)
    window_without_switch(case, exe)
