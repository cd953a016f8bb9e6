"""Starts copies of the idle helper under chosen names, has the installer end some of them by
name, and judges from their exit codes which ones a termination ended (0) and which are still
running. The installer also names its own file: it must survive to write its last line."""
import shutil
import subprocess
import time

import wineharness

LIFE_MS = 8000  # the helpers leave by themselves with exit code 3 after this
ENDED_WITHIN_S = 10


def start(case, name, count):
    helper = wineharness.BUILD / "helpers" / "helper_idle.exe"
    copy = case.folder / name
    copy.parent.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(helper, copy)
    procs = []
    for index in range(count):
        log = open(case.folder / f"{copy.stem}-{len(procs)}-{index}.log", "wb")
        procs.append(subprocess.Popen(["wine", str(copy), str(LIFE_MS)], env=wineharness.base_env(),
                                      stdout=log, stderr=log, stdin=subprocess.DEVNULL))
        log.close()
    return procs


def ended_by_termination(proc):
    try:
        return proc.wait(timeout=ENDED_WITHIN_S) == 0
    except subprocess.TimeoutExpired:
        return False


def run(case):
    case.build()
    installer = case.folder / "killer.exe"
    shutil.copyfile(case.exe, installer)
    started = []
    try:
        abc = start(case, "abc.exe", 3)
        abd = start(case, "abd.exe", 1)
        other_killer = start(case, "sub/killer.exe", 1)
        started = abc + abd + other_killer
        time.sleep(2)  # let the copies reach the process list

        # A name without its extension ends nothing; the installer's own name ends the other
        # process of that name but not the installer itself (it must reach its end).
        case.run(exe=installer, args=["/name=abc"])
        if not ended_by_termination(other_killer[0]):
            case.fail("the other killer.exe was not ended")
        for proc in abc + abd:
            if proc.poll() is not None:
                case.fail(f"KillProc abc ended a process (exit code {proc.returncode})")

        case.run(exe=installer, args=["/name=ABC.EXE"])
        for index, proc in enumerate(abc):
            if not ended_by_termination(proc):
                case.fail(f"abc.exe instance {index} was not ended by KillProc ABC.EXE")
        if abd[0].poll() is not None:
            case.fail("KillProc ABC.EXE ended abd.exe")
    finally:
        for proc in started:
            try:
                proc.wait(timeout=LIFE_MS / 1000 + 10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
