"""The example setup program and its uninstaller started with the engine's /S: no window
appears (watched from outside, by the windows' sizes), and the files, links and registry values
are those a clicked-through run leaves (the checks of examples.py). Once into the default
folder, once with /D= naming a folder with spaces; /D= with a relative folder runs nothing; and
the same program, which declares SilentInstall silent, still shows its window without /S.
Everything the runs made is removed again.
"""
import os
import pathlib
import shutil
import sys
import tempfile
import time

import nsisharness
import wineharness
import xdriver
from xdriver import at

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import examples  # noqa: E402
from examples import VERSION, expect  # noqa: E402

# The install window, the uninstall window and the message box, by their layouts' sizes.
MODULE_WINDOW_SIZES = [examples.INSTALL_SIZE, examples.UNINSTALL_SIZE, (353, 180)]
CLOSE_START_PAGE = (503, 12)   # btnClosePageStart 492,1 23x23
# The folder the install window first shows, as the 32-bit setup sees it under WOW64.
DEFAULT_DIR = examples.DRIVE_C / "Program Files (x86)" / "vantrime"
DEFAULT_WINDOWS_DIR = r"C:\Program Files (x86)\vantrime"


def module_windows(screen):
    return {w for size in MODULE_WINDOW_SIZES for w in screen.windows(size)}


def run_without_window(case, screen, program, args, work, log_name):
    """Runs PROGRAM to its end, watching for a window of the module; True when it ended with
    exit code 0 and none appeared."""
    seen = module_windows(screen)
    with examples.running(screen, program, args, work, log_name) as proc:
        deadline = time.monotonic() + examples.WORK_WAIT_S
        appeared = set()
        while proc.poll() is None and time.monotonic() < deadline:
            appeared |= module_windows(screen) - seen
            time.sleep(0.2)
        if proc.poll() is None:
            case.fail(f"{program.name} {' '.join(args)}: did not end (see {work / log_name})")
            return False
        expect(case, f"{program.name} {' '.join(args)}: windows that appeared", sorted(appeared), [])
        expect(case, f"{program.name} {' '.join(args)}: exit code", proc.returncode, 0)
        return not appeared and proc.returncode == 0


def install_and_remove(case, setup_exe, install_dir, windows_dir, folder_args):
    foreign = examples.foreign_state()
    if foreign or install_dir.exists():
        case.fail(f"the prefix already holds parts of the product, not ours to change: "
                  f"{foreign or install_dir}")
        return
    work = pathlib.Path(tempfile.mkdtemp(prefix="vovavizo-unattended-"))
    restart_list = nsisharness.RestartList(work)
    restart_list.save()
    try:
        named = work / examples.SETUP_NAME
        shutil.copy(setup_exe, named)
        settings_exe = examples.lay_out_fixtures(work, install_dir / VERSION)
        screen = xdriver.Screen({**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]})
        with examples.running(screen, settings_exe, [], work, "settings.log") as settings_program:
            installed = run_without_window(case, screen, named, ["/qudao=5566", "/S", *folder_args],
                                           work, "setup.log")
            xdriver.ended(settings_program, examples.END_WAIT_S)
            if installed:
                # /S is also the channel rules' "/s" option.
                examples.check_installed(case, install_dir, settings_program, restart_list,
                                         windows_dir, channel_flag="1")
        if installed:
            after_setup = restart_list.added()
            release = f"{windows_dir}\\{VERSION}"
            # _?= runs the uninstaller in place, so its end is the end of the work; like /D=
            # the engine takes it unquoted only.
            if run_without_window(case, screen, install_dir / VERSION / "Uninstall.exe",
                                  ["/S", *f"_?={release}".split(" ")], work, "uninstall.log"):
                examples.check_removed(case, install_dir, restart_list, after_setup, windows_dir)
    finally:
        restart_list.restore()
        examples.put_back()
        shutil.rmtree(install_dir, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)
        expect(case, "the prefix as it was found", examples.foreign_state(), [])


def refused_folder_runs_nothing(case, setup_exe):
    default_existed = True
    work = pathlib.Path(tempfile.mkdtemp(prefix="vovavizo-unattended-"))
    try:
        screen = xdriver.Screen({**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]})
        named = work / examples.SETUP_NAME
        shutil.copy(setup_exe, named)
        default_existed = DEFAULT_DIR.exists()
        run_without_window(case, screen, named, ["/S", "/D=relative", "folder"], work, "refused.log")
        expect(case, "/D=relative: nothing installed",
               [examples.foreign_state(), (work / "relative folder").exists(),
                DEFAULT_DIR.exists() and not default_existed], [[], False, False])
    finally:
        examples.put_back()
        if not default_existed:
            shutil.rmtree(DEFAULT_DIR, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


def window_without_switch(case, setup_exe):
    """SilentInstall silent hides the engine's pages only: without /S the window shows."""
    work = pathlib.Path(tempfile.mkdtemp(prefix="vovavizo-unattended-"))
    try:
        screen = xdriver.Screen({**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]})
        seen = set(screen.windows(examples.INSTALL_SIZE))
        with examples.running(screen, setup_exe, [], work, "shown.log") as proc:
            window, place = examples.appeared(case, screen, "SilentInstall silent without /S: no "
                                              "install window", examples.INSTALL_SIZE, seen)
            if window is None:
                return
            screen.click(*at(place, CLOSE_START_PAGE))
            expect(case, "the start page's close button ends the setup",
                   xdriver.ended(proc, examples.END_WAIT_S), True)
        expect(case, "closed before installing: nothing installed", examples.foreign_state(), [])
    finally:
        examples.put_back()
        shutil.rmtree(work, ignore_errors=True)


def run(case):
    exe = nsisharness.build(examples.SCRIPT, case.folder / "vantrime_setup.exe")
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
