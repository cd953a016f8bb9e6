#!/usr/bin/env python3
"""Builds installers with Debian's makensis against the built module and runs them under Wine.

  build(script, out_exe, defines)   makensis with the module's folder as plug-in folder
  run(exe, args, timeout)           run under Wine (harness prefix), return the exit code
  results(folder)                   the lines the script's checks wrote to results.txt
  RestartList(folder)               Windows' restart list saved, read and put back
  case_hook(name)                   another nsis case's hook module, to run its scenarios
"""
import importlib.util
import pathlib
import shutil
import subprocess

import wineharness

ROOT = wineharness.ROOT
BUILD = wineharness.BUILD
INCLUDE = ROOT / "tests" / "nsis" / "include"
# The header script authors include, Include/VoVavizo.nsh.
AUTHOR_INCLUDE = ROOT / "Include"


class HarnessError(Exception):
    pass


def build(script, out_exe, defines=None, timeout=120):
    out_exe = pathlib.Path(out_exe)
    out_exe.parent.mkdir(parents=True, exist_ok=True)
    args = ["makensis", "-V2", "-INPUTCHARSET", "UTF8",
            f"-DPLUGIN_DIR={BUILD}", f"-DOUT_FILE={out_exe}", f"-DROOT={ROOT}",
            f"-DBUILD={BUILD}"]
    for key, value in (defines or {}).items():
        args.append(f"-D{key}={value}")
    args += [f"-X!addincludedir {INCLUDE}", f"-X!addincludedir {AUTHOR_INCLUDE}", str(script)]
    proc = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
    if proc.returncode != 0 or not out_exe.exists():
        raise HarnessError(f"makensis failed for {script}:\n{proc.stdout}\n{proc.stderr}")
    return out_exe


def run(exe, args=(), timeout=60, log=None):
    code, output = wineharness.run(exe, args, timeout=timeout, cwd=str(pathlib.Path(exe).parent),
                                   log=log or pathlib.Path(exe).with_suffix(".log"))
    return code


def results(folder):
    path = pathlib.Path(folder) / "results.txt"
    if not path.exists():
        return []
    return path.read_bytes().decode("utf-16").splitlines()


def fresh_folder(name):
    folder = BUILD / "nsis" / name
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    return folder


class RestartList:
    """Windows' list of files to delete at the next restart, as a test sees it from outside:
    saved before a run, read while it goes on, put back as it was afterwards. Works through the
    helper program pending_renames.exe of the win tests, in the test's own folder."""

    def __init__(self, folder):
        self.folder = pathlib.Path(folder)
        self.saved = self.folder / "pending.saved"

    def _helper(self, verb, argument):
        exe = BUILD / "helpers" / "pending_renames.exe"
        code = run(exe, [verb, argument], timeout=60, log=self.folder / f"pending-{verb}.log")
        if code != 0:
            raise HarnessError(f"pending_renames {verb} answered {code}")

    def save(self):
        self._helper("save", wineharness.windows_path(self.saved))

    def restore(self):
        self._helper("restore", wineharness.windows_path(self.saved))

    def entries(self):
        """The list now: path, then the new name ("" for a deletion), pair after pair."""
        dump = self.folder / "pending.txt"
        self._helper("dump", wineharness.windows_path(dump))
        if not dump.exists():
            return []
        return dump.read_bytes().decode("utf-16").split("\r\n")[:-1]

    def saved_entries(self):
        """The entries as saved before the run."""
        data = self.saved.read_bytes() if self.saved.exists() else b"absent"
        if data == b"absent":
            return []
        text = data.decode("utf-16-le")
        if text.endswith("\0"):
            text = text[:-1]
        return text.split("\0")[:-1] if text.endswith("\0") else text.split("\0")

    def added(self):
        """What was added since the list was saved."""
        before = self.saved_entries()
        now = self.entries()
        return now[len(before):] if now[:len(before)] == before else now


def case_hook(name):
    """The hook of the nsis case `name` (tests/nsis/NAME.py) as a module of its own."""
    source = importlib.util.spec_from_file_location(f"nsis_{name}_hook",
                                                    ROOT / "tests" / "nsis" / f"{name}.py")
    module = importlib.util.module_from_spec(source)
    source.loader.exec_module(module)
    return module
