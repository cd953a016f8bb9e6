#!/usr/bin/env python3
"""Builds installers with Debian's makensis against the built module and runs them under Wine.

  build(script, out_exe, defines)   makensis with the module's folder as plug-in folder
  run(exe, args, timeout)           run under Wine (harness prefix), return the exit code
  results(folder)                   the lines the script's checks wrote to results.txt
"""
import pathlib
import shutil
import subprocess

import wineharness

ROOT = wineharness.ROOT
BUILD = wineharness.BUILD
INCLUDE = ROOT / "tests" / "nsis" / "include"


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
    args += [f"-X!addincludedir {INCLUDE}", str(script)]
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
