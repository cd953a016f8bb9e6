"""The example setup program and its uninstaller (examples/setup/vantrime_setup.nsi), built and
run through the real engine, both windows driven with real X input, and what they did checked
from outside: the file system, the registry (both views), the restart list, the shortcuts and a
process the setup had to end.

The setup runs under a name that carries a channel id, a package id and a VIP number, with a
/qudao= option, from a temporary folder outside the repository, and is told to install into
another folder there (typed into the custom panel). Before it runs, an older IME file sits in
the system folder, an older core library in the release folder, an earlier release's data and
settings keys, the update task's key, and a running settings program. Everything the runs made
in the prefix is removed again and the restart list is put back as it was.
"""
import contextlib
import getpass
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
from shortcuts import parse_link  # noqa: E402

SCRIPT = wineharness.ROOT / "examples" / "setup" / "vantrime_setup.nsi"
VERSION = "2.0.1.1"
SETUP_NAME = "vantrime_ch042_pk7_731.exe"

INSTALL_SIZE = (520, 391)
UNINSTALL_SIZE = (498, 342)
# Points in the windows, from their top-left corners (the layouts place every control so).
CUSTOM_SHOW = (420, 280)       # btnCustomShow 400,270 40x21
PATH_EDIT = (440, 327)         # edtSetInstallPath 119,314 332x26, near its right end
INSTALL_NOW = (260, 267)       # btnInstallNow 185,246 150x42
INSTALL_DONE = (261, 339)      # btnInstallFinish 211,322 100x34; the progress bar until then
START_UNINSTALL = (315, 304)   # btnUninstall 265,287 100x34
UNINSTALL_DONE = (249, 304)    # btnUnnstallFinish 199,287 100x34; the progress bar until then
WINDOW_WAIT_S = 30
WORK_WAIT_S = 60
END_WAIT_S = 20

DRIVE_C = wineharness.PREFIX / "drive_c"
SYSTEM32 = DRIVE_C / "windows" / "system32"
SYSWOW64 = DRIVE_C / "windows" / "syswow64"
PROGRAM_DATA = DRIVE_C / "ProgramData"
PRODUCT_DATA = PROGRAM_DATA / "vantrime"
PROGRAMS = PROGRAM_DATA / "Microsoft" / "Windows" / "Start Menu" / "Programs"
LINK_FOLDER = PROGRAMS / "Vantri输入法软件"
UNINSTALL_LINK = LINK_FOLDER / "Vantri输入法" / "卸载Vantri输入法.lnk"
SETTINGS_LINK = DRIVE_C / "users" / "Public" / "Desktop" / "Vantri输入法设置程序.lnk"
USER_DATA = DRIVE_C / "users" / getpass.getuser() / "AppData" / "Roaming" / "OrinImeDeluxe"
SYSTEM_FILES = ["vantrime.ime", "libcurl.dll", "DeRovuvuvidoVidiri.dll"]

PRODUCT_KEY = r"HKLM\Software\Morvane\Vantrime"
VENDOR_KEYS = [(r"HKLM\Software\Morvane", "32"), (r"HKLM\Software\Morvane", "64"),
               (r"HKCU\Software\Morvane", "64")]
ARP_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrime"
USER_KEY = r"HKCU\Software\Morvane\Vantrime"


# ---- the registry, through Wine's reg.exe ------------------------------------------------------

def reg(*args):
    code, output = wineharness.run("reg", list(args), timeout=60)
    return code, output


def key_exists(key, view="32"):
    return reg("query", key, f"/reg:{view}")[0] == 0


def reg_value(key, name, view="32"):
    """(type, data) of a value, or None."""
    code, output = reg("query", key, "/v", name, f"/reg:{view}")
    if code != 0:
        return None
    for line in output.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[0] == name:
            return parts[1], parts[2] if len(parts) > 2 else ""
    return None


def add_key(key, view="32"):
    reg("add", key, "/f", f"/reg:{view}")


def delete_key(key, view="32"):
    reg("delete", key, "/f", f"/reg:{view}")


# ---- small checks ------------------------------------------------------------------------------

def expect(case, label, got, want):
    if got != want:
        case.fail(f"{label}: got {got!r} want {want!r}")
    else:
        case.passed_checks = getattr(case, "passed_checks", 0) + 1


def text(path):
    return path.read_text(errors="replace") if path.is_file() else None


def stand_in(path, what):
    """Whether PATH is the example's labelled stand-in for WHAT."""
    content = text(path)
    return content is not None and content.startswith(f"Stand-in for {what} ")


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.2)
    return condition()


@contextlib.contextmanager
def running(screen, program, args, work, log_name):
    """A program of the test on the display, stopped at the end if it still runs."""
    proc = screen.start(program, args, work, work / log_name)
    try:
        yield proc
    finally:
        xdriver.stop(proc)


def appeared(case, screen, failure, size, seen):
    """The new window of that size and its place, or (None, None) after telling the case."""
    window = screen.wait_window(size, seen, timeout=WINDOW_WAIT_S)
    if window is None:
        case.fail(f"{failure} appeared")
        return None, None
    return window, screen.geometry(window)


def click_until_gone(screen, proc, window, point, seconds):
    """Clicks POINT of WINDOW until the program ends: the point is a harmless spot (a progress
    bar) until the window reaches the page whose button lies there."""
    place = screen.geometry(window)
    deadline = time.monotonic() + seconds
    while place is not None and time.monotonic() < deadline:
        screen.click(*at(place, point))
        if xdriver.ended(proc, 1.0):
            return True
        place = screen.geometry(window) or place
    return xdriver.ended(proc, END_WAIT_S)


# ---- the state of the prefix -------------------------------------------------------------------

def foreign_state():
    """What of the product is already in the prefix: none of it is ours to change."""
    found = [str(path) for path in [PRODUCT_DATA, LINK_FOLDER, SETTINGS_LINK, USER_DATA,
                                    *(SYSTEM32 / name for name in SYSTEM_FILES),
                                    SYSWOW64 / "vantrime.ime"] if path.exists()]
    found += [f"{key} ({view}-bit view)" for key, view in VENDOR_KEYS if key_exists(key, view)]
    if key_exists(ARP_KEY):
        found.append(ARP_KEY)
    return found


def lay_out_fixtures(work, release_dir):
    (SYSTEM32 / "vantrime.ime").write_text("older IME")
    release_dir.mkdir(parents=True)
    (release_dir / "VantrimeCore.dll").write_text("older core library")
    (PRODUCT_DATA / "vantrime" / "1.0.0.9" / "bin").mkdir(parents=True)
    add_key(USER_KEY + r"\1.0.0.9", "64")
    add_key(USER_KEY + r"\Common", "64")
    add_key(PRODUCT_KEY + r"\Update")
    running = work / "running"
    running.mkdir()
    shutil.copy(wineharness.BUILD / "helpers" / "helper_idle.exe", running / "VantrimeSetting.exe")
    return running / "VantrimeSetting.exe"


def put_back():
    for key, view in VENDOR_KEYS:
        delete_key(key, view)
    delete_key(ARP_KEY)
    for name in SYSTEM_FILES + ["vantrime1.tmp", "vantrime2.tmp"]:
        (SYSTEM32 / name).unlink(missing_ok=True)
    for name in ["vantrime.ime", "vantrime1.tmp"]:
        (SYSWOW64 / name).unlink(missing_ok=True)
    SETTINGS_LINK.unlink(missing_ok=True)
    for folder in [PRODUCT_DATA, LINK_FOLDER, USER_DATA]:
        shutil.rmtree(folder, ignore_errors=True)


# ---- the two runs ------------------------------------------------------------------------------

def install(case, screen, setup_exe, work, install_dir):
    seen = set(screen.windows(INSTALL_SIZE))
    with running(screen, setup_exe, ["/qudao=5566"], work, "setup.log") as proc:
        window, place = appeared(case, screen, "setup: no install window", INSTALL_SIZE, seen)
        if window is None:
            return False
        screen.click(*at(place, CUSTOM_SHOW))
        screen.replace_text(*at(place, PATH_EDIT), wineharness.windows_path(install_dir))
        screen.click(*at(place, INSTALL_NOW))
        uninstaller = install_dir / VERSION / "Uninstall.exe"
        if not wait_for(uninstaller.exists, WORK_WAIT_S):
            where = reg_value(PRODUCT_KEY, "InstallDir")
            case.fail(f"setup: nothing was installed into {install_dir}; the setup names "
                      f"{where and where[1]!r} as its folder (see {work / 'setup.log'})")
            return False
        if not click_until_gone(screen, proc, window, INSTALL_DONE, WORK_WAIT_S):
            case.fail("setup: 安装完成 did not end the setup")
            return False
        expect(case, "setup exit code", proc.returncode, 0)
    return True


def uninstall(case, screen, release_dir, work):
    seen = set(screen.windows(UNINSTALL_SIZE))
    # _?= runs the uninstaller in place, so the test waits for the run itself.
    args = [f"_?={wineharness.windows_path(release_dir)}"]
    with running(screen, release_dir / "Uninstall.exe", args, work, "uninstall.log") as proc:
        window, place = appeared(case, screen, "uninstall: no uninstall window", UNINSTALL_SIZE,
                                 seen)
        if window is None:
            return False
        screen.click(*at(place, START_UNINSTALL))
        if not wait_for(lambda: not LINK_FOLDER.exists(), WORK_WAIT_S):
            case.fail("uninstall: the Start-menu folder stayed")
        if not click_until_gone(screen, proc, window, UNINSTALL_DONE, WORK_WAIT_S):
            case.fail("uninstall: 完成 did not end the uninstaller")
            return False
        expect(case, "uninstall exit code", proc.returncode, 0)
    return True


# ---- what the runs did -------------------------------------------------------------------------

def check_installed(case, install_dir, settings_program, restart_list):
    release_dir = install_dir / VERSION
    data_dir = PRODUCT_DATA / "vantrime" / VERSION
    expect(case, "settings program ended (exit code 0, not its own 3)",
           settings_program.returncode, 0)
    for path, what in [(release_dir / "VantrimeCore.dll", "the IME's core library"),
                       (release_dir / "VantrimeDict.dat", "the system word list"),
                       (data_dir / "bin" / "VantrimeSetting.exe", "the settings program"),
                       (SYSTEM32 / "vantrime.ime", "the 64-bit IME"),
                       (SYSTEM32 / "libcurl.dll", "the 64-bit download library"),
                       (SYSTEM32 / "DeRovuvuvidoVidiri.dll", "the 64-bit IME support library"),
                       (SYSWOW64 / "vantrime.ime", "the 32-bit IME")]:
        expect(case, f"{path.name} in {path.parent.name} is the stand-in", stand_in(path, what), True)
    expect(case, "the uninstaller", (release_dir / "Uninstall.exe").is_file(), True)
    expect(case, "older core library moved aside", text(release_dir / "VantrimeCore1.tmp"),
           "older core library")
    expect(case, "older IME moved aside", text(SYSTEM32 / "vantrime1.tmp"), "older IME")
    expect(case, "no 64-bit IME in the 32-bit folder", (SYSWOW64 / "libcurl.dll").exists(), False)
    expect(case, "earlier release's data", (PRODUCT_DATA / "vantrime" / "1.0.0.9").exists(), False)
    release = wineharness.windows_path(release_dir)
    want = [f"\\??\\{release}\\VantrimeCore1.tmp", "",
            "\\??\\C:\\windows\\system32\\vantrime1.tmp", ""]
    expect(case, "restart list after setup", [e.lower() for e in restart_list.added()],
           [e.lower() for e in want])

    values = {name: reg_value(PRODUCT_KEY, name) for name in
              ["Version", "InstallDir", "Channel", "ChannelFlag", "ChannelId", "PackageId",
               "SetDefaultInput"]}
    expect(case, "product values", values, {
        "Version": ("REG_SZ", VERSION), "InstallDir": ("REG_SZ", wineharness.windows_path(install_dir)),
        "Channel": ("REG_SZ", "5566"), "ChannelFlag": ("REG_SZ", "0"),
        "ChannelId": ("REG_SZ", "ch042"), "PackageId": ("REG_SZ", "pk7"),
        "SetDefaultInput": ("REG_DWORD", "0x1")})
    expect(case, "release key", key_exists(PRODUCT_KEY + "\\" + VERSION), True)
    expect(case, "update task key removed", key_exists(PRODUCT_KEY + r"\Update"), False)
    expect(case, "earlier per-user key removed", key_exists(USER_KEY + r"\1.0.0.9", "64"), False)
    expect(case, "spared per-user key", key_exists(USER_KEY + r"\Common", "64"), True)
    expect(case, "uninstall entry", reg_value(ARP_KEY, "UninstallString"),
           ("REG_SZ", f'"{release}\\Uninstall.exe"'))
    ini = text(PRODUCT_DATA / "OrinImeDeluxe" / "user" / "default.ini") or ""
    expect(case, "VIP number stored", "vipid=731" in ini.replace(" ", ""), True)
    expect(case, "per-user data folder", USER_DATA.is_dir(), True)

    if not UNINSTALL_LINK.is_file():
        case.fail(f"no uninstall shortcut at {UNINSTALL_LINK}")
    else:
        link = parse_link(UNINSTALL_LINK)
        expect(case, "uninstall shortcut target", link["target"], release + "\\Uninstall.exe")
    if not SETTINGS_LINK.is_file():
        case.fail(f"no settings shortcut at {SETTINGS_LINK}")
    else:
        link = parse_link(SETTINGS_LINK)
        expect(case, "settings shortcut target", link["target"],
               f"C:\\ProgramData\\vantrime\\vantrime\\{VERSION}\\bin\\VantrimeSetting.exe")


def check_removed(case, install_dir, restart_list, after_setup):
    release_dir = install_dir / VERSION
    expect(case, "shortcuts removed", [LINK_FOLDER.exists(), SETTINGS_LINK.exists()],
           [False, False])
    expect(case, "program files removed",
           [(release_dir / n).exists() for n in ["VantrimeCore.dll", "VantrimeDict.dat"]],
           [False, False])
    expect(case, "release data removed", (PRODUCT_DATA / "vantrime" / VERSION).exists(), False)
    expect(case, "IMEs removed", [(SYSTEM32 / "vantrime.ime").exists(),
                                  (SYSWOW64 / "vantrime.ime").exists()], [False, False])
    expect(case, "personal data removed", [USER_DATA.exists(), key_exists(USER_KEY, "64")],
           [False, False])
    expect(case, "product key removed", key_exists(PRODUCT_KEY), False)
    expect(case, "uninstall entry removed", key_exists(ARP_KEY), False)
    recorded = reg_value(PRODUCT_KEY, "UninstallTime", "64")
    expect(case, "uninstall time recorded", recorded and recorded[0], "REG_BINARY")

    # What is still in the release folder (the core library moved aside at setup, and the
    # running uninstaller itself where Windows keeps it) goes with the folder at restart.
    added = restart_list.added()[len(after_setup):]
    release = wineharness.windows_path(release_dir).lower()
    left = sorted(p.name.lower() for p in release_dir.iterdir()) if release_dir.exists() else []
    registered = [e.lower() for e in added[0::2]]
    expect(case, "restart list after removal: the folder's entries",
           sorted(e for e in registered if e.startswith(f"\\??\\{release}\\")),
           sorted(f"\\??\\{release}\\{name}" for name in left))
    expect(case, "restart list after removal: the folder last",
           registered[-1:] if left else [], [f"\\??\\{release}"] if left else [])


def install_and_remove(case, setup_exe):
    """Installs with SETUP_EXE, checks, removes with its uninstaller, checks, puts all back."""
    foreign = foreign_state()
    if foreign:
        case.fail(f"the prefix already holds parts of the product, not ours to change: {foreign}")
        return
    work = pathlib.Path(tempfile.mkdtemp(prefix="vovavizo-examples-"))
    restart_list = nsisharness.RestartList(work)
    restart_list.save()
    try:
        named = work / SETUP_NAME
        shutil.copy(setup_exe, named)
        install_dir = work / "vantrime"
        settings_exe = lay_out_fixtures(work, install_dir / VERSION)
        screen = xdriver.Screen({**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]})
        with running(screen, settings_exe, [], work, "settings.log") as settings_program:
            installed = install(case, screen, named, work, install_dir)
            xdriver.ended(settings_program, END_WAIT_S)
            if installed:
                check_installed(case, install_dir, settings_program, restart_list)
        if installed:
            after_setup = restart_list.added()
            if uninstall(case, screen, install_dir / VERSION, work):
                check_removed(case, install_dir, restart_list, after_setup)
    finally:
        restart_list.restore()
        put_back()
        shutil.rmtree(work, ignore_errors=True)
        expect(case, "the prefix as it was found", foreign_state(), [])


def run(case):
    exe = nsisharness.build(SCRIPT, case.folder / "vantrime_setup.exe")
    install_and_remove(case, exe)
