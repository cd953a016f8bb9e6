#!/usr/bin/env python3
"""Runs Windows programs of this project under Wine, the same way for every test layer.

What it does:
  - keeps one 64-bit Wine prefix per build tree (WOW64: our 32-bit code sees system32 and
    syswow64 and both registry views), made once, with no Mono/Gecko prompts;
  - compiles a zh_CN.UTF-8 locale into the build tree (no system change) so Wine can make
    Chinese file names, and maps the layouts' face "微软雅黑" to WenQuanYi Micro Hei;
  - starts Xvfb on a free display when there is none, and a persistent wineserver;
  - runs a program with a timeout, output sent to a file (never a pipe: a wineserver started on
    the way would hold it open), and kills the prefix's server after a timeout;
  - runs programs on a screen of another DPI (display_dpi): in a second prefix of the build tree,
    whose LogPixels is set for the block, so that no other test ever sees a changed DPI.

Used as a module by the nsis tests, the demo and the benchmarks, and from the command line:
  wineharness.py run [--timeout S] [--cwd DIR] -- program.exe args...
  wineharness.py session -- command args...   (prefix, Xvfb and server around a command)
"""
import argparse
import contextlib
import fcntl
import os
import pathlib
import shutil
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = pathlib.Path(os.environ.get("VOVAVIZO_BUILD", ROOT / "build" / "win"))
PREFIX = pathlib.Path(os.environ.get("VOVAVIZO_WINEPREFIX", BUILD / "wineprefix"))
LOCALES = BUILD / "locale"
# Programs run without a folder of their own start here, never in the checkout: Wine's Z: drive is
# the whole Unix file system, and a shell delete that goes wrong acts on the current folder.
SCRATCH_CWD = BUILD / "scratch-cwd"
# The prefix of the tests at other DPIs (made like the first one, about 20 s once).
DPI_PREFIX = BUILD / "wineprefix-dpi"
FONT_FACE = "微软雅黑"
FONT_REPLACEMENT = "WenQuanYi Micro Hei"


def base_env():
    env = dict(os.environ)
    env.update({
        "WINEPREFIX": str(PREFIX),
        "WINEARCH": "win64",
        "WINEDEBUG": env.get("WINEDEBUG", "-all"),
        "WINEDLLOVERRIDES": "mscoree=d;mshtml=d;winemenubuilder.exe=d",
        "LOCPATH": str(LOCALES),
        "LANG": "zh_CN.UTF-8",
        "LC_ALL": "zh_CN.UTF-8",
    })
    return env


def _quiet(cmd, env, timeout, log=None):
    out = open(log, "ab") if log else subprocess.DEVNULL
    try:
        return subprocess.run(cmd, env=env, stdout=out, stderr=out, stdin=subprocess.DEVNULL,
                              timeout=timeout).returncode
    finally:
        if log:
            out.close()


def ensure_locale():
    target = LOCALES / "zh_CN.UTF-8"
    if target.exists():
        return
    LOCALES.mkdir(parents=True, exist_ok=True)
    # localedef exits 1 on warnings while still writing a usable locale.
    subprocess.run(["localedef", "-i", "zh_CN", "-f", "UTF-8", str(target)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not target.exists():
        raise SystemExit("could not compile the zh_CN.UTF-8 locale")


def import_registry(name, text, env, log):
    reg = BUILD / name
    # regedit reads a UTF-16LE file with a BOM; a UTF-8 one garbles Chinese names.
    reg.write_bytes(b"\xff\xfe" + text.encode("utf-16-le"))
    _quiet(["wine", "regedit", "/S", str(reg)], env, 120, log)
    _quiet(["wineserver", "-w"], env, 120, log)


# What the prefix gets besides Wine's own set-up: the layouts' face mapped to an installed font,
# and Wine's windows not handed to an X window manager (there is none under Xvfb, and a managed
# window waits about 2 s for one when it is destroyed).
FONT_REG = ("Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"
            f'"{FONT_FACE}"="{FONT_REPLACEMENT}"\r\n')
X11_REG = ("Windows Registry Editor Version 5.00\r\n\r\n"
           "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"
           '"Managed"="N"\r\n')
# Wine can leave a prefix with only the first files of its set-up (winedevice.exe and
# drivers\\mountmgr.sys) while still stamping it up to date; every later start then fails to load
# kernel32.dll. These are the files a working prefix must have in both system folders.
REQUIRED_SYSTEM_FILES = ("kernel32.dll", "ntdll.dll")
WINEBOOT_TIMEOUT = 300
ATTEMPTS = 2
READY_MARKER = ".vovavizo-ready"


class PrefixError(Exception):
    pass


def _system_folders(prefix):
    windows = prefix / "drive_c" / "windows"
    return windows / "system32", windows / "syswow64"


def _has_system_files(prefix):
    return all((folder / name).is_file() for folder in _system_folders(prefix)
               for name in REQUIRED_SYSTEM_FILES)


def _log_line(log, text):
    with open(log, "ab") as out:
        out.write(f"\n=== {time.strftime('%Y-%m-%d %H:%M:%S')} {text}\n".encode())


def _make_prefix_once(env, log):
    """One attempt: wineboot, the imports, then every check; raises PrefixError naming the
    check that failed."""
    boot_env = {**env, "WINEDEBUG": "err+all"}
    try:
        code = _quiet(["wineboot", "-i"], boot_env, WINEBOOT_TIMEOUT, log)
    except subprocess.TimeoutExpired:
        raise PrefixError(f"wineboot -i did not finish within {WINEBOOT_TIMEOUT} s")
    if code != 0:
        raise PrefixError(f"wineboot -i exited with {code}")
    _quiet(["wineserver", "-w"], env, 120, log)
    missing = [str(folder / name) for folder in _system_folders(PREFIX)
               for name in REQUIRED_SYSTEM_FILES if not (folder / name).is_file()]
    if missing:
        found = len(list(_system_folders(PREFIX)[0].rglob("*")))
        raise PrefixError(f"the prefix lacks {', '.join(missing)} ({found} entries in system32)")
    # Wine's own 32-bit command interpreter: the check needs no program of ours, since the
    # prefix is made before anything is built.
    cmd = "C:\\windows\\syswow64\\cmd.exe"
    try:
        code = _quiet(["wine", cmd, "/c", "exit", "0"], env, 120, log)
    except subprocess.TimeoutExpired:
        raise PrefixError("a trivial 32-bit program did not end within 120 s")
    if code != 0:
        raise PrefixError(f"a trivial 32-bit program (cmd.exe /c exit 0) exited with {code}")
    import_registry("fonts.reg", FONT_REG, env, log)
    import_registry("x11.reg", X11_REG, env, log)
    user_reg = (PREFIX / "user.reg").read_text(encoding="utf-8", errors="replace") \
        if (PREFIX / "user.reg").exists() else ""
    for needle, what in ((FONT_REPLACEMENT, "the font replacement"), ('"Managed"="N"', "Managed=N")):
        if needle not in user_reg:
            raise PrefixError(f"{what} was not saved in user.reg")


def _end_prefix_server(env):
    with contextlib.suppress(Exception):
        _quiet(["wineserver", "-k"], env, 30)


@contextlib.contextmanager
def _prefix_lock():
    """One maker per prefix: two runs on a fresh tree must not remove it under each other."""
    PREFIX.parent.mkdir(parents=True, exist_ok=True)
    with open(PREFIX.parent / (PREFIX.name + ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            yield
        finally:
            fcntl.flock(lock, fcntl.LOCK_UN)


def ensure_prefix():
    """Makes the prefix when it is not known to work; a ready prefix costs only file checks."""
    ensure_locale()
    SCRATCH_CWD.mkdir(parents=True, exist_ok=True)
    marker = PREFIX / READY_MARKER
    if marker.exists() and _has_system_files(PREFIX):
        return
    with _prefix_lock():
        if marker.exists() and _has_system_files(PREFIX):
            return
        env = base_env()
        log = BUILD / "wineboot.log"
        log.parent.mkdir(parents=True, exist_ok=True)
        failures = []
        for attempt in range(1, ATTEMPTS + 1):
            _end_prefix_server(env)
            if PREFIX.exists():
                shutil.rmtree(PREFIX)
            _log_line(log, f"making the Wine prefix {PREFIX} (attempt {attempt} of {ATTEMPTS})")
            try:
                _make_prefix_once(env, log)
            except PrefixError as error:
                failures.append(str(error))
                _log_line(log, f"attempt {attempt} failed: {error}")
                continue
            marker.write_text("ok\n")
            return
        _end_prefix_server(env)
        raise SystemExit(
            f"could not make a working Wine prefix in {PREFIX}:\n"
            + "".join(f"  attempt {n}: {text}\n" for n, text in enumerate(failures, 1))
            + f"Wine's messages are in {log}. Check that wine, wine64 and wine32:i386 are "
            "installed (tools/install-deps.sh), then remove that folder and run the command again.")


def start_xvfb():
    """Starts Xvfb on a display it picks itself (-displayfd), so parallel runs never collide."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24",
                             "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, pass_fds=(write_end,))
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        xvfb.kill()
        raise SystemExit("Xvfb did not start")
    return xvfb, f":{number}"


@contextlib.contextmanager
def session(need_display=True):
    """Prefix, a display and a persistent wineserver for the length of the block."""
    ensure_prefix()
    env = base_env()
    xvfb = None
    if need_display and not os.environ.get("DISPLAY"):
        xvfb, display = start_xvfb()
        os.environ["DISPLAY"] = display
    env = base_env()
    server = subprocess.Popen(["wineserver", "-p", "-f"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        yield env
    finally:
        _quiet(["wineserver", "-k"], env, 30)
        with contextlib.suppress(Exception):
            server.wait(timeout=10)
        if xvfb:
            xvfb.terminate()
            with contextlib.suppress(Exception):
                xvfb.wait(timeout=10)
            os.environ.pop("DISPLAY", None)


# Wine 8 gives every program it starts the DPI under HKCU\Control Panel\Desktop "LogPixels",
# else HKEY_CURRENT_CONFIG\Software\Fonts "LogPixels", else 96 (tried).
LOG_PIXELS_KEY = "HKCU\\Control Panel\\Desktop"


def set_log_pixels(dpi, env):
    """Sets the prefix's DPI for the programs started afterwards; None removes the setting."""
    if dpi is None:
        command = ["wine", "reg", "delete", LOG_PIXELS_KEY, "/v", "LogPixels", "/f"]
    else:
        command = ["wine", "reg", "add", LOG_PIXELS_KEY, "/v", "LogPixels", "/t", "REG_DWORD",
                   "/d", str(dpi), "/f"]
    return _quiet(command, env, 120, BUILD / "logpixels.log")


@contextlib.contextmanager
def display_dpi(dpi):
    """Within the block, Wine programs run in DPI_PREFIX on a screen of `dpi`, with a persistent
    server of their own; the display (DISPLAY) is the caller's. The setting is removed again."""
    global PREFIX
    saved = PREFIX
    PREFIX = DPI_PREFIX
    server = None
    env = None
    try:
        ensure_prefix()
        env = {**base_env(), "DISPLAY": os.environ.get("DISPLAY", "")}
        server = subprocess.Popen(["wineserver", "-p", "-f"], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        if set_log_pixels(dpi, env) != 0:
            raise SystemExit(f"could not set LogPixels {dpi} in {PREFIX}")
        yield env
    finally:
        if env is not None:
            with contextlib.suppress(Exception):
                set_log_pixels(None, env)
            _quiet(["wineserver", "-k"], env, 30)
        if server is not None:
            with contextlib.suppress(Exception):
                server.wait(timeout=10)
        PREFIX = saved


def windows_path(path):
    """The Z: drive path Wine gives a Unix path."""
    return "Z:" + str(pathlib.Path(path).resolve()).replace("/", "\\")


def run(program, args=(), timeout=60, cwd=None, log=None, env=None):
    """Runs a Windows program; returns (exit code or None on timeout, output text)."""
    env = env or base_env()
    if cwd is None:
        SCRATCH_CWD.mkdir(parents=True, exist_ok=True)
        cwd = str(SCRATCH_CWD)
    log = pathlib.Path(log) if log else BUILD / "last-run.log"
    log.parent.mkdir(parents=True, exist_ok=True)
    with open(log, "wb") as out:
        proc = subprocess.Popen(["wine", str(program), *map(str, args)], env=env, cwd=cwd,
                                stdout=out, stderr=out, stdin=subprocess.DEVNULL,
                                start_new_session=True)
        try:
            code = proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(proc.pid, 9)
            proc.wait()
            _quiet(["wineserver", "-k"], env, 30)
            code = None
    return code, log.read_text(errors="replace")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="verb", required=True)
    r = sub.add_parser("run")
    r.add_argument("--timeout", type=float, default=120)
    r.add_argument("--cwd")
    r.add_argument("command", nargs=argparse.REMAINDER)
    s = sub.add_parser("session")
    s.add_argument("command", nargs=argparse.REMAINDER)
    sub.add_parser("prefix")
    a = parser.parse_args()
    command = [c for c in a.command if c != "--"] if hasattr(a, "command") else []
    if a.verb == "prefix":
        ensure_prefix()
        return 0
    if a.verb == "run":
        ensure_prefix()
        code, output = run(command[0], command[1:], timeout=a.timeout, cwd=a.cwd,
                           log=BUILD / "logs" / (pathlib.Path(command[0]).stem + ".log"))
        sys.stdout.write(output)
        if code is None:
            print(f"\n*** timed out after {a.timeout} s", file=sys.stderr)
            return 124
        return code
    if a.verb == "session":
        with session() as env:
            return subprocess.run(command, env={**env, "DISPLAY": os.environ.get("DISPLAY", "")}).returncode
    return 2


if __name__ == "__main__":
    sys.exit(main())
