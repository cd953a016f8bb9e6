#!/usr/bin/env python3
"""Builds examples/demo.nsi against the built module and runs the demo setup program under Wine:
it reports what the module's service exports answer, then runs the whole install flow in the
module's install window, then the uninstaller it wrote in the module's uninstall window.

With a display, the windows wait for you. Without one, the demo runs under Xvfb and clicks
through both flows by itself: the start page, the custom panel, a rejected path and its message
box, the installing page, the finished page; then the uninstall reasons (two ticked, a line of
feedback), the uninstalling page and the farewell page. It saves a screenshot of each under
build/win/nsis/demo/ and prints the paths, then the setup program's and the uninstaller's
reports."""
import os
import pathlib
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tools"))
import nsisharness  # noqa: E402
import wineharness  # noqa: E402
import xdriver  # noqa: E402

WINDOW_SIZE = (520, 391)
BOX_SIZE = (353, 180)
# Points of the install window's client area, and of the message box.
INSTALL_NOW = (260, 267)
CUSTOM_SHOW = (420, 280)
PATH_EDIT = (285, 327)
FINISH = (261, 339)
BOX_ONLY_OK = (296, 144)
# Points of the uninstall window's client area.
UNINSTALL_WINDOW_SIZE = (498, 342)
REASONS = [(145, 128), (330, 158)]   # 打字卡、反应慢, 其他原因
FEEDBACK = (240, 215)                # reasonEdit
UNINSTALL = (315, 304)               # 开始卸载
UNINSTALL_FINISH = (249, 304)        # 完成
FEEDBACK_TEXT = "demo: just trying"
REJECTED_PATH = "D:foo"
CHOSEN_PATH = "C:\\vantrime-demo"
# Time for a posted change or a new page to be painted before a picture is taken.
PAINT_S = 0.8
EVENT_WAIT_S = 30


def wait_event(folder, name):
    path = folder / "events.txt"
    deadline = time.monotonic() + EVENT_WAIT_S
    while time.monotonic() < deadline:
        if path.exists() and name in path.read_text(errors="replace").split():
            return True
        time.sleep(0.1)
    return False


class Driver:
    def __init__(self, folder, env):
        self.folder = folder
        self.screen = xdriver.Screen(env)
        self.place = None
        self.shots = []

    def click(self, point):
        self.screen.click(*xdriver.at(self.place, point))

    def shot(self, name, what):
        time.sleep(PAINT_S)
        x, y, width, height = self.place
        path = self.screen.screenshot(self.folder / f"{name}.png", (x, y, width, height))
        self.shots.append((what, path))

    def type_path(self, text):
        self.screen.replace_text(*xdriver.at(self.place, PATH_EDIT), text)

    def run(self):
        """Clicks through the flow; None when it went through, else what did not happen."""
        window = self.screen.wait_window(WINDOW_SIZE)
        if window is None:
            return "the install window did not appear"
        self.place = self.screen.geometry(window)
        self.shot("start", "start page (one-click form)")
        self.click(CUSTOM_SHOW)
        self.shot("custom", "custom panel")
        self.type_path(REJECTED_PATH)
        self.click(INSTALL_NOW)
        box = self.screen.wait_window(BOX_SIZE)
        if box is None:
            return "the rejected path showed no message box"
        self.shot("rejected_path", f"message box for the rejected path {REJECTED_PATH}")
        self.screen.click(*xdriver.at(self.screen.geometry(box), BOX_ONLY_OK))
        self.type_path(CHOSEN_PATH)
        problem = self.through_progress(
            "installation", INSTALL_NOW, ("installing", "finished"), "release.txt",
            [("installing", "installing page (progress posted as message 2026)"),
             ("finished", "finished page")], FINISH)
        return problem or self.uninstall()

    def through_progress(self, what, start, events, release, shots, finish):
        """Starts the worker with a click on `start`, photographs its progress page while the
        script waits for the file `release`, then the finished page, and ends the window with
        a click on `finish`. None when it went through, else what did not happen."""
        started, finished = events
        self.click(start)
        if not wait_event(self.folder, started):
            return f"the {what} did not start"
        self.shot(*shots[0])
        (self.folder / release).write_text("go\n")
        if not wait_event(self.folder, finished):
            return f"the {what} did not finish"
        self.shot(*shots[1])
        self.click(finish)
        return None

    def uninstall(self):
        """The uninstaller the setup starts once the install window has closed."""
        window = self.screen.wait_window(UNINSTALL_WINDOW_SIZE)
        if window is None:
            return "the uninstall window did not appear"
        self.place = self.screen.geometry(window)
        for reason in REASONS:
            self.click(reason)
        # A new line under the box's own text.
        self.click(FEEDBACK)
        self.screen.key("ctrl+End")
        self.screen.key("Return")
        self.screen.type_text(FEEDBACK_TEXT)
        self.shot("uninstall_reasons", "uninstall reasons (two ticked, feedback typed)")
        return self.through_progress(
            "uninstallation", UNINSTALL, ("uninstalling", "uninstalled"), "release-uninstall.txt",
            [("uninstall_progress", "uninstalling page"), ("uninstall_finished", "farewell page")],
            UNINSTALL_FINISH)


def main():
    own_display = bool(os.environ.get("DISPLAY"))
    folder = nsisharness.fresh_folder("demo")
    exe = nsisharness.build(pathlib.Path(__file__).with_name("demo.nsi"),
                            folder / "vantrime_demo_setup.exe")
    with wineharness.session() as env:
        env = {**env, "DISPLAY": os.environ["DISPLAY"]}
        if own_display:
            print("the install window is open: install, or close it, to go on; the uninstall "
                  "window follows")
            code = nsisharness.run(exe, timeout=1800)
            problem = None
        else:
            with open(folder / "vantrime_demo_setup.log", "wb") as out:
                proc = subprocess.Popen(["wine", str(exe), "/auto"], env=env, stdout=out, stderr=out,
                                        stdin=subprocess.DEVNULL, cwd=str(folder))
            driver = Driver(folder, env)
            try:
                problem = driver.run()
                code = proc.wait(timeout=60)
            except subprocess.TimeoutExpired:
                problem, code = problem or "the setup program did not end", None
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
            for what, path in driver.shots:
                print(f"screenshot, {what}: {path}")
        report = folder / "demo-report.txt"
        if problem or code != 0 or not report.exists():
            print(f"the demo setup program failed: {problem or f'exit code {code}'}; "
                  f"log: {exe.with_suffix('.log')}")
            return 1
        print(f"demo setup program: {exe}")
        print(report.read_bytes().decode("utf-16"))
        uninstall_report = folder / "uninstall-report.txt"
        if uninstall_report.exists():
            print("uninstaller:")
            print(uninstall_report.read_bytes().decode("utf-16"))
        return 0


if __name__ == "__main__":
    sys.exit(main())
