#!/usr/bin/env python3
"""Builds examples/demo.nsi against the built module, runs it under Wine and prints its report;
then opens the module's message box over a skinned window (examples/message_box_demo.nsi). Without
a display it runs under Xvfb, saves a screenshot of the box under build/ and closes it with 确认;
with one, the user closes it."""
import os
import pathlib
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tools"))
import nsisharness  # noqa: E402
import wineharness  # noqa: E402


BOX_SIZE = (353, 180)
OK_POINT = (200, 144)  # 确认 in the box, from its top-left corner


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                          timeout=20).stdout


def find_box(timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = None
        # The newest window of the box's size.
        for window in xdotool("search", "--onlyvisible", "--name", "").split():
            shell = dict(line.partition("=")[::2] for line in
                         xdotool("getwindowgeometry", "--shell", window).splitlines())
            if (int(shell.get("WIDTH", 0)), int(shell.get("HEIGHT", 0))) == BOX_SIZE:
                found = int(shell["X"]), int(shell["Y"])
        if found:
            return found
        time.sleep(0.2)
    return None


def message_box(folder, own_display):
    exe = nsisharness.build(pathlib.Path(__file__).with_name("message_box_demo.nsi"),
                            folder / "message_box_demo.exe")
    env = {**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]}
    with open(folder / "message_box_demo.log", "wb") as out:
        proc = subprocess.Popen(["wine", str(exe)], env=env, stdout=out, stderr=out,
                                stdin=subprocess.DEVNULL, cwd=str(folder))
    try:
        if own_display:
            print("a message box is open over the install window's layout; close it to go on")
            proc.wait(timeout=600)
        else:
            # Looked for again once settled: the box is centred and gets its text after it is
            # first shown.
            place = find_box() and (time.sleep(1.5) or find_box())
            if place is None:
                print("the message box did not appear")
                return 1
            shot = folder / "message_box.png"
            subprocess.run(["import", "-window", "root", str(shot)], timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
            print(f"screenshot of the message box over the skinned window: {shot}")
            xdotool("mousemove", place[0] + OK_POINT[0], place[1] + OK_POINT[1])
            time.sleep(0.2)
            xdotool("click", 1)
            proc.wait(timeout=30)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    result = folder / "message-box-result.txt"
    print(f"the message box ended with {result.read_text() if result.exists() else '<nothing>'}"
          " (2: 确认, 1: Escape, 0: quit request or system close)")
    return 0


def main():
    own_display = bool(os.environ.get("DISPLAY"))
    folder = nsisharness.fresh_folder("demo")
    exe = nsisharness.build(pathlib.Path(__file__).with_name("demo.nsi"), folder / "vantrime_demo_setup.exe")
    with wineharness.session():
        code = nsisharness.run(exe, timeout=120)
        report = folder / "demo-report.txt"
        if code != 0 or not report.exists():
            print(f"the demo setup program failed (exit code {code}); log: {exe.with_suffix('.log')}")
            return 1
        print(f"demo setup program: {exe}")
        print(report.read_bytes().decode("utf-16"))
        return message_box(folder, own_display)


if __name__ == "__main__":
    sys.exit(main())
