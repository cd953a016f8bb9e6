#!/usr/bin/env python3
"""The main job's demo: builds the example setup program (examples/setup/vantrime_setup.nsi, with
the demo's hooks tools/demo_hooks.nsh) against the built module, runs it under Wine from a
temporary folder outside the repository, then the uninstaller it wrote, and reports what they
did to the prefix.

The runs are the nsis examples case's (tools/examplesetup.py): the setup is named with a channel
id, a package id and a VIP number and gets /qudao=5566; before it an older IME, an older core
library, an earlier release's data and keys and a running settings program are laid out.

With a display, the windows wait for you (install into any folder, or close a window). Without
one, the demo runs under Xvfb and clicks through both windows by itself: the start page, the
custom panel, a rejected path and its message box, the installing page, the finished page; then
the uninstall reasons (two ticked, a line of feedback), the uninstalling page and the farewell
page. It saves a screenshot of each under build/win/nsis/demo/ and prints the paths.

Then it prints what the module's service exports answered in the setup, what the setup did and
what the uninstaller removed (files, shortcuts, registry values, restart-list entries), and puts
the prefix back as it found it (the restart list included). Exit code 0 when everything went as
the click-through expects."""
import contextlib
import os
import pathlib
import shutil
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import examplesetup as ex  # noqa: E402
import nsisharness  # noqa: E402
import wineharness  # noqa: E402
import xdriver  # noqa: E402
from xdriver import at  # noqa: E402

HOOKS = pathlib.Path(__file__).resolve().with_name("demo_hooks.nsh")
REJECTED_PATH = "D:foo"
FEEDBACK_TEXT = "demo: just trying"
# Time for a posted change or a new page to be painted before a picture is taken.
PAINT_S = 0.8
USER_WAIT_S = 1800


class Driver:
    """Clicks through the windows and photographs every page; `problem` says what did not
    happen."""

    def __init__(self, screen, shots_folder, work):
        self.screen = screen
        self.shots_folder = shots_folder
        self.work = work
        self.place = None
        self.shots = []

    def event(self, name):
        path = self.work / "events.txt"
        return ex.wait_for(lambda: path.exists() and name in path.read_text(errors="replace")
                           .split(), ex.WORK_WAIT_S)

    def click(self, point):
        self.screen.click(*at(self.place, point))

    def shot(self, name, what):
        time.sleep(PAINT_S)
        path = self.screen.screenshot(self.shots_folder / f"{name}.png", self.place)
        self.shots.append((what, path))

    def window(self, size, what):
        window = self.screen.wait_window(size, timeout=ex.WINDOW_WAIT_S)
        if window is None:
            raise RuntimeError(f"the {what} did not appear")
        self.place = self.screen.geometry(window)
        return window

    def through_progress(self, what, start, events, release, shots, finish):
        """Starts the worker with a click, photographs its progress page while the hooks hold
        it at the file RELEASE, then the last page, and ends the window with a click."""
        self.click(start)
        if not self.event(events[0]):
            raise RuntimeError(f"the {what} did not start")
        self.shot(*shots[0])
        (self.work / release).write_text("go\n")
        if not self.event(events[1]):
            raise RuntimeError(f"the {what} did not finish")
        self.shot(*shots[1])
        self.click(finish)

    def install(self, install_dir):
        self.window(ex.INSTALL_SIZE, "install window")
        self.shot("start", "start page (one-click form)")
        self.click(ex.CUSTOM_SHOW)
        self.shot("custom", "custom panel")
        self.screen.replace_text(*at(self.place, ex.PATH_EDIT), REJECTED_PATH)
        self.click(ex.INSTALL_NOW)
        box = self.screen.wait_window(ex.BOX_SIZE, timeout=ex.WINDOW_WAIT_S)
        if box is None:
            raise RuntimeError(f"the rejected path {REJECTED_PATH} showed no message box")
        window_place, self.place = self.place, self.screen.geometry(box)
        self.shot("rejected_path", f"message box for the rejected path {REJECTED_PATH}")
        self.click(ex.BOX_ONLY_OK)
        self.place = window_place
        self.screen.replace_text(*at(self.place, ex.PATH_EDIT),
                                 wineharness.windows_path(install_dir))
        self.through_progress("installation", ex.INSTALL_NOW, ("installing", "finished"),
                              "release.txt", [("installing", "installing page with progress"),
                                              ("finished", "finished page")], ex.INSTALL_DONE)

    def uninstall(self):
        self.window(ex.UNINSTALL_SIZE, "uninstall window")
        for reason in ex.REASONS:
            self.click(reason)
        # A new line under the box's own text.
        self.click(ex.FEEDBACK)
        self.screen.key("ctrl+End")
        self.screen.key("Return")
        self.screen.type_text(FEEDBACK_TEXT)
        self.shot("uninstall_reasons", "uninstall reasons (two ticked, feedback typed)")
        self.through_progress("uninstallation", ex.START_UNINSTALL, ("uninstalling", "uninstalled"),
                              "release-uninstall.txt",
                              [("uninstall_progress", "uninstalling page"),
                               ("uninstall_finished", "farewell page")], ex.UNINSTALL_DONE)


@contextlib.contextmanager
def running(screen, program, args, work, log_name):
    proc = screen.start(program, args, work, work / log_name)
    try:
        yield proc
    finally:
        xdriver.stop(proc)


def show(value):
    if isinstance(value, tuple):        # a registry value: (type, data)
        return value[1]
    if isinstance(value, dict):
        return "; ".join(f"{k} = {show(v) if v else '(none)'}" for k, v in value.items())
    if isinstance(value, list):
        return ", ".join(v or '""' if isinstance(v, str) else show(v) for v in value) or "(none)"
    return str(value)


def report(title, facts):
    """Prints the facts, each as it was found (a yes or no only where it differs from what the
    click-through expects); returns the number that differ."""
    print(title)
    differing = 0
    for label, got, want in facts:
        answer = isinstance(got, bool) or (isinstance(got, list) and got and
                                           all(isinstance(v, bool) for v in got))
        if got == want:
            print(f"  ok    {label}" + ("" if answer else f": {show(got)}"))
        else:
            differing += 1
            print(f"  DIFF  {label}: found {got!r}, the click-through expects {want!r}")
    return differing


def run_flow(screen, exe, work, shots_folder, own_display):
    """Runs the setup and the uninstaller; returns (problems, driver shots)."""
    problems = []
    restart_list = nsisharness.RestartList(work)
    restart_list.save()
    install_dir = work / "vantrime"
    extra = []
    driver = Driver(screen, shots_folder, work)
    try:
        named = work / ex.SETUP_NAME
        shutil.copy(exe, named)
        settings_exe = ex.lay_out_fixtures(work, install_dir / ex.VERSION)
        with running(screen, settings_exe, [], work, "settings.log") as settings_program:
            with running(screen, named, ex.SETUP_ARGS, work, "setup.log") as setup:
                if own_display:
                    print("the install window is open: install, or close it, to go on")
                    xdriver.ended(setup, USER_WAIT_S)
                else:
                    try:
                        driver.install(install_dir)
                    except RuntimeError as error:
                        problems.append(str(error))
                if not xdriver.ended(setup, ex.WORK_WAIT_S):
                    problems.append("the setup program did not end")
                elif setup.returncode != 0:
                    problems.append(f"the setup program ended with {setup.returncode}")
            xdriver.ended(settings_program, ex.END_WAIT_S)
            chosen = ex.installed_folder()
            if chosen and chosen != install_dir and chosen.is_relative_to(ex.DRIVE_C):
                extra.append(chosen / ex.VERSION)
            install_dir = chosen or install_dir
            release_dir = install_dir / ex.VERSION
            installed = (release_dir / "Uninstall.exe").is_file()
            if installed:
                facts = ex.installed_facts(install_dir, settings_program, restart_list)
        if not installed:
            problems.append("nothing was installed")
            return problems, driver.shots, None, None
        after_setup = restart_list.added()
        args = [f"_?={wineharness.windows_path(release_dir)}"]
        with running(screen, release_dir / "Uninstall.exe", args, work, "uninstall.log") as un:
            if own_display:
                print("the uninstall window is open: uninstall, or close it, to go on")
                xdriver.ended(un, USER_WAIT_S)
            else:
                try:
                    driver.uninstall()
                except RuntimeError as error:
                    problems.append(str(error))
            if not xdriver.ended(un, ex.WORK_WAIT_S):
                problems.append("the uninstaller did not end")
            elif un.returncode != 0:
                problems.append(f"the uninstaller ended with {un.returncode}")
        removed = ex.removed_facts(install_dir, restart_list, after_setup)
        return problems, driver.shots, facts, removed
    finally:
        for log in ["setup.log", "uninstall.log", "events.txt", "services.txt"]:
            if (work / log).exists():
                shutil.copy(work / log, shots_folder / log)
        restart_list.restore()
        ex.put_back(extra)


def main():
    own_display = bool(os.environ.get("DISPLAY"))
    shots_folder = nsisharness.fresh_folder("demo")
    with wineharness.session() as env:
        foreign = ex.foreign_state()
        if foreign:
            print(f"the prefix already holds parts of the product, not the demo's to change: "
                  f"{foreign}")
            return 1
        work = pathlib.Path(tempfile.mkdtemp(prefix="vovavizo-demo-"))
        try:
            defines = {"DEMO_HOOKS": HOOKS, "DEMO_FOLDER": wineharness.windows_path(work)}
            if not own_display:
                defines["DEMO_PAUSE"] = "1"
            exe = nsisharness.build(ex.SCRIPT, shots_folder / "vantrime_setup.exe", defines)
            screen = xdriver.Screen({**env, "DISPLAY": os.environ["DISPLAY"]})
            problems, shots, installed, removed = run_flow(screen, exe, work, shots_folder,
                                                           own_display)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        left = ex.foreign_state()
    for what, path in shots:
        print(f"screenshot, {what}: {path}")
    print(f"example setup program: {exe} (run as {ex.SETUP_NAME} {' '.join(ex.SETUP_ARGS)} "
          f"from {work}); logs: {shots_folder}")
    services = shots_folder / "services.txt"
    if services.exists():
        print("What the module's service exports answered in the setup:")
        for line in services.read_bytes().decode("utf-16").splitlines():
            print(f"  {line}")
    differing = 0
    if installed is not None:
        differing += report("What the setup did:", installed)
        differing += report("What the uninstaller removed:", removed)
    print("The prefix as it was found: " + ("yes" if not left else f"no, still there: {left}"))
    if problems or left or (differing and not own_display):
        print("the demo did not go through: " + "; ".join(
            problems + ([f"{differing} results differ"] if differing else [])))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
