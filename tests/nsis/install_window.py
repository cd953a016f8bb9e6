"""Drives the install window of a real installer (install_window.nsi) with real X input.

Each run starts the installer with /run=NAME and acts on the window as a user would: the
one-click install to the finished state, the custom panel with a typed path, a rejected path and
its message box, Escape and Alt+F4 on each page. It follows the script through events.txt, reads
the uninstall link the script made through CreateStartMenuLink, and judges results.txt.

The points below are the layout's; on a screen of another DPI (install_window_dpi.py) the
window is drawn `scale` times larger and every point with it.
"""
import contextlib
import os
import subprocess
import time

import shelllink
import wineharness
import xdriver

WINDOW_SIZE = (520, 391)
BOX_SIZE = (353, 180)
# Points of the window's client area (its layout places every control so).
INSTALL_NOW = (260, 267)      # btnInstallNow 185,246 150x42
CUSTOM_SHOW = (420, 280)      # btnCustomShow 400,270 40x21
PATH_EDIT = (285, 327)        # edtSetInstallPath 119,314 332x26
FINISH = (261, 339)           # btnInstallFinish 211,322 100x34
EMPTY = (60, 365)             # below the drag strip, over no control on any page
BOX_ONLY_OK = (296, 144)      # the box's btnOnlyOk 254,126 84x36
EVENT_WAIT_S = 30
STAY_S = 1.0
END_S = 20

DEFAULT_PATH = "C:\\Program Files (x86)\\vantrime"
TYPED_PATH = "C:\\vovavizo-typed\\app"
UNINSTALL_LINK = "卸载Vantri输入法.lnk"


class Installer:
    """One run of the installer with its window found on the screen, drawn at `scale`."""

    def __init__(self, case, run, path, scale=1):
        self.case = case
        self.run = run
        self.label = run
        self.scale = scale
        self.window_size = xdriver.scaled(WINDOW_SIZE, scale)
        self.box_size = xdriver.scaled(BOX_SIZE, scale)
        self.screen = xdriver.Screen({**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]})
        for name in ("events.txt", "release.txt", "results.txt"):
            with contextlib.suppress(FileNotFoundError):
                (case.folder / name).unlink()
        (case.folder / "want-path.txt").write_text(path)
        self.seen = set(self.screen.windows(self.window_size)) | set(self.screen.windows(self.box_size))
        with open(case.folder / f"{run}.log", "wb") as out:
            self.proc = subprocess.Popen(
                ["wine", str(case.exe), f"/run={run}"],
                env=self.screen.env, stdout=out, stderr=out, stdin=subprocess.DEVNULL,
                start_new_session=True, cwd=str(case.folder))
        self.window = self.screen.wait_window(self.window_size, self.seen)
        self.place = self.window and self.screen.geometry(self.window)
        if self.window is None:
            self.fail("the install window did not appear")

    def fail(self, text):
        self.case.fail(f"{self.label}: {text}")

    def events(self):
        path = self.case.folder / "events.txt"
        return path.read_text(errors="replace").split() if path.exists() else []

    def wait_event(self, name, timeout=EVENT_WAIT_S):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if name in self.events():
                return True
            time.sleep(0.1)
        self.fail(f"no event {name!r} (events: {self.events()})")
        return False

    def click(self, point):
        self.screen.click(*xdriver.at(self.place, point, self.scale))

    def key(self, name):
        # Keys reach the window under the pointer: an empty spot of the window first.
        self.click(EMPTY)
        self.screen.key(name)

    def alive(self):
        return self.proc.poll() is None and self.screen.visible(self.window)

    def expect_stays(self, what):
        time.sleep(STAY_S)
        if not self.alive():
            self.fail(f"{what} ended the window")
            return False
        return True

    def expect_end(self, what):
        try:
            self.proc.wait(timeout=END_S)
        except subprocess.TimeoutExpired:
            self.fail(f"{what} did not end the setup")
            return False
        if "returned" not in self.events():
            self.fail(f"{what}: ShowInstall did not return to the script")
        return True

    def type_path(self, text):
        self.screen.replace_text(*xdriver.at(self.place, PATH_EDIT, self.scale), text)

    def finish(self):
        lines = wineharness_results(self.case.folder)
        self.case.judge(lines, self.label)
        if self.proc.poll() is None:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(self.proc.pid, 9)
            self.proc.wait()
        return lines


def wineharness_results(folder):
    path = folder / "results.txt"
    return path.read_bytes().decode("utf-16").splitlines() if path.exists() else []


def notes(lines):
    return dict(line[5:].partition(" ")[::2] for line in lines if line.startswith("note "))


def check_link(case, lines, install_folder):
    start_menu = notes(lines).get("startmenu")
    if not start_menu:
        case.fail("the script gave no Start-menu folder")
        return
    link = shelllink.host_path(start_menu) / "Vantri输入法软件" / "Vantri输入法" / UNINSTALL_LINK
    if not link.exists():
        case.fail(f"CreateStartMenuLink made no link at {link}")
        return
    content = shelllink.parse_link(link)
    want = install_folder + "\\2.0.0.1\\Uninstall.exe"
    if content["target"] != want:
        case.fail(f"uninstall link target {content['target']!r}, want {want!r}")
    if content.get("working_dir") != install_folder + "\\2.0.0.1":
        case.fail(f"uninstall link working folder {content.get('working_dir')!r}")
    link.unlink()
    remove_empty([link.parent, link.parent.parent])


def remove_empty(folders):
    for folder in folders:
        with contextlib.suppress(OSError):
            folder.rmdir()


def remove_made(install_folder):
    """Takes away the stand-in uninstaller the script writes into INSTALL_FOLDER, and the
    folders it made for it once empty: later cases find the prefix as it was."""
    folder = shelllink.host_path(install_folder)
    stand_in = folder / "2.0.0.1" / "Uninstall.exe"
    if stand_in.is_file() and stand_in.read_bytes() == b"not a program":
        stand_in.unlink()
    remove_empty([stand_in.parent, folder])


def one_click(case, scale=1):
    run = Installer(case, "oneclick", DEFAULT_PATH, scale)
    if run.window:
        run.click(INSTALL_NOW)
        if run.wait_event("finished"):
            run.click(FINISH)
            run.expect_end("安装完成")
    lines = run.finish()
    check_link(case, lines, DEFAULT_PATH)


def custom_path(case, scale=1):
    run = Installer(case, "custom", TYPED_PATH, scale)
    if run.window:
        run.click(CUSTOM_SHOW)
        time.sleep(0.3)
        run.type_path(TYPED_PATH)
        run.click(INSTALL_NOW)
        if run.wait_event("finished"):
            run.click(FINISH)
            run.expect_end("安装完成")
    run.finish()
    folder = shelllink.host_path(TYPED_PATH)
    if not folder.is_dir():
        case.fail(f"the typed folder {TYPED_PATH} was not made")
    else:
        for child in sorted(folder.parent.rglob("*"), reverse=True):
            child.unlink() if child.is_file() else child.rmdir()
        folder.parent.rmdir()


def rejected_path_and_start_page_keys(case, scale=1):
    run = Installer(case, "start", "", scale)
    if run.window:
        run.click(CUSTOM_SHOW)
        time.sleep(0.3)
        run.type_path("D:foo")
        run.click(INSTALL_NOW)
        box = run.screen.wait_window(run.box_size, run.seen)
        if box is None:
            run.fail("a rejected path showed no message box")
        else:
            box_place = run.screen.geometry(box)
            run.screen.click(*xdriver.at(box_place, BOX_ONLY_OK, run.scale))
            if not run.screen.wait_gone(box):
                run.fail("the box's 确认 did not close it")
        if "setup" in run.events():
            run.fail("a rejected path started the installation")
        if run.expect_stays("closing the box"):
            run.key("Escape")
            if run.expect_stays("Escape on the start page"):
                run.key("alt+F4")
                run.expect_end("Alt+F4 on the start page")
    run.finish()


def keys_while_installing_and_finished(case, scale=1):
    run = Installer(case, "hold", DEFAULT_PATH, scale)
    if run.window:
        run.click(INSTALL_NOW)
        if run.wait_event("holding"):
            run.key("Escape")
            run.expect_stays("Escape while installing")
            run.key("alt+F4")
            run.expect_stays("Alt+F4 while installing")
            (case.folder / "release.txt").write_text("go\n")
            if run.wait_event("finished"):
                run.key("Escape")
                if run.expect_stays("Escape on the finished page"):
                    run.key("alt+F4")
                    run.expect_end("Alt+F4 on the finished page")
    lines = run.finish()
    check_link(case, lines, DEFAULT_PATH)


def run(case):
    case.build()
    try:
        for scenario in (one_click, custom_path, rejected_path_and_start_page_keys,
                         keys_while_installing_and_finished):
            scenario(case)
    finally:
        remove_made(DEFAULT_PATH)
