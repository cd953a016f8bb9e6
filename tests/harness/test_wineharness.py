#!/usr/bin/env python3
"""The Wine harness never hands out a prefix it has not seen work.

  - a prefix made in a temporary folder works (both system folders, a trivial program);
  - a ready prefix whose system32 was emptied is made again;
  - a wineboot that leaves only its first two files is refused, retried once with the prefix's
    server ended, and then stops with the check that failed and what to do.

Each case runs the harness as its own process, as the test command and the demo do, with the
build folder and prefix pointed at a temporary folder.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
HARNESS = ROOT / "tools" / "wineharness.py"
MAKE_TIMEOUT = 600

FAKE_WINEBOOT = """#!/bin/sh
# Leaves exactly what Wine's first set-up step makes, and says all is well.
mkdir -p "$WINEPREFIX/drive_c/windows/system32/drivers"
: > "$WINEPREFIX/drive_c/windows/system32/winedevice.exe"
: > "$WINEPREFIX/drive_c/windows/system32/drivers/mountmgr.sys"
echo "$WINEPREFIX" >> "$FAKE_WINEBOOT_CALLS"
exit 0
"""


def harness(build, *args, extra_env=None):
    env = {**os.environ, "VOVAVIZO_BUILD": str(build),
           "VOVAVIZO_WINEPREFIX": str(build / "wineprefix"), **(extra_env or {})}
    env.pop("WINEPREFIX", None)
    return subprocess.run([sys.executable, str(HARNESS), *args], env=env, capture_output=True,
                          text=True, timeout=MAKE_TIMEOUT, cwd=build)


def system_files(prefix):
    windows = prefix / "drive_c" / "windows"
    return [windows / folder / "kernel32.dll" for folder in ("system32", "syswow64")]


class RealPrefix(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.build = pathlib.Path(tempfile.mkdtemp(prefix="vv-harness-"))
        cls.prefix = cls.build / "wineprefix"

    @classmethod
    def tearDownClass(cls):
        env = {**os.environ, "WINEPREFIX": str(cls.prefix)}
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=60)
        shutil.rmtree(cls.build, ignore_errors=True)

    def make(self):
        result = harness(self.build, "prefix")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_1_made_prefix_works(self):
        self.make()
        self.assertTrue((self.prefix / ".vovavizo-ready").exists())
        for path in system_files(self.prefix):
            self.assertTrue(path.is_file(), path)
        run = harness(self.build, "run", "--timeout", "120", "--",
                      "C:\\windows\\syswow64\\cmd.exe", "/c", "exit", "7")
        self.assertEqual(run.returncode, 7, run.stdout + run.stderr)
        self.assertIn("=== ", (self.build / "wineboot.log").read_text(errors="replace"))

    def test_2_damaged_prefix_is_made_again(self):
        if not (self.prefix / ".vovavizo-ready").exists():
            self.make()
        system32 = self.prefix / "drive_c" / "windows" / "system32"
        env = {**os.environ, "WINEPREFIX": str(self.prefix)}
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=60)
        shutil.rmtree(system32)
        system32.mkdir()
        self.make()
        for path in system_files(self.prefix):
            self.assertTrue(path.is_file(), path)
        run = harness(self.build, "run", "--timeout", "120", "--",
                      "C:\\windows\\syswow64\\cmd.exe", "/c", "exit", "0")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


class BrokenWineboot(unittest.TestCase):
    def test_two_entry_prefix_refused_after_one_retry(self):
        build = pathlib.Path(tempfile.mkdtemp(prefix="vv-harness-fake-"))
        try:
            bin_dir = build / "bin"
            bin_dir.mkdir()
            fake = bin_dir / "wineboot"
            fake.write_text(FAKE_WINEBOOT)
            fake.chmod(0o755)
            calls = build / "calls.txt"
            result = harness(build, "prefix", extra_env={
                "PATH": f"{bin_dir}:{os.environ['PATH']}", "FAKE_WINEBOOT_CALLS": str(calls)})
            self.assertNotEqual(result.returncode, 0)
            self.assertEqual(len(calls.read_text().splitlines()), 2, "made once more, not again")
            self.assertFalse((build / "wineprefix" / ".vovavizo-ready").exists())
            message = result.stderr
            self.assertIn("kernel32.dll", message)
            self.assertIn(str(build / "wineboot.log"), message)
            self.assertIn("remove that folder and run the command again", message)
            log = (build / "wineboot.log").read_text(errors="replace")
            self.assertIn("attempt 2 of 2", log)
        finally:
            env = {**os.environ, "WINEPREFIX": str(build / "wineprefix")}
            subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=60)
            shutil.rmtree(build, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
