"""The example setup program (examples/setup/vantrime_setup.nsi) as a run under Wine sees it from
outside, shared by the nsis cases (examples, release) and the demo.

  SETUP_NAME, VERSION, window sizes and points     how the runs start it and click it
  foreign_state()                 what of the product the prefix holds before a run
  lay_out_fixtures(work, release_dir)   an earlier release's traces and a running settings program
  put_back(extra_folders)         removes everything the runs may have made in the prefix
  installed_facts(...), removed_facts(...)   (label, found, expected) after each run

The facts are what the nsis cases check and what the demo reports.
"""
import getpass
import shutil
import time

import wineharness
from shelllink import host_path, parse_link

SCRIPT = wineharness.ROOT / "examples" / "setup" / "vantrime_setup.nsi"
VERSION = "2.0.1.1"
SETUP_NAME = "vantrime_ch042_pk7_731.exe"
SETUP_ARGS = ["/qudao=5566"]

INSTALL_SIZE = (520, 391)
UNINSTALL_SIZE = (498, 342)
BOX_SIZE = (353, 180)
# Points in the windows, from their top-left corners (the layouts place every control so).
CUSTOM_SHOW = (420, 280)       # btnCustomShow 400,270 40x21
PATH_EDIT = (440, 327)         # edtSetInstallPath 119,314 332x26, near its right end
INSTALL_NOW = (260, 267)       # btnInstallNow 185,246 150x42
INSTALL_DONE = (261, 339)      # btnInstallFinish 211,322 100x34; the progress bar until then
START_UNINSTALL = (315, 304)   # btnUninstall 265,287 100x34
UNINSTALL_DONE = (249, 304)    # btnUnnstallFinish 199,287 100x34; the progress bar until then
BOX_ONLY_OK = (296, 144)       # the message box's one button
REASONS = [(145, 128), (330, 158)]   # 打字卡、反应慢, 其他原因
FEEDBACK = (240, 215)                # reasonEdit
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
PRODUCT_VALUES = ["Version", "InstallDir", "Channel", "ChannelFlag", "ChannelId", "PackageId",
                  "SetDefaultInput"]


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


# ---- small helpers -----------------------------------------------------------------------------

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


def installed_folder():
    """The host folder the registry names as the install folder, or None."""
    value = reg_value(PRODUCT_KEY, "InstallDir")
    return host_path(value[1]) if value and len(value[1]) > 3 and value[1][1:3] == ":\\" else None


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
    """An older IME in the system folder, an older core library in the release folder, an
    earlier release's data and settings keys, the update task's key; returns the settings
    program to start before the setup (a helper that waits to be ended)."""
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


def put_back(extra_folders=()):
    for key, view in VENDOR_KEYS:
        delete_key(key, view)
    delete_key(ARP_KEY)
    for name in SYSTEM_FILES + ["vantrime1.tmp", "vantrime2.tmp"]:
        (SYSTEM32 / name).unlink(missing_ok=True)
    for name in ["vantrime.ime", "vantrime1.tmp"]:
        (SYSWOW64 / name).unlink(missing_ok=True)
    SETTINGS_LINK.unlink(missing_ok=True)
    for folder in [PRODUCT_DATA, LINK_FOLDER, USER_DATA, *extra_folders]:
        shutil.rmtree(folder, ignore_errors=True)


# ---- what the runs did -------------------------------------------------------------------------

def installed_facts(install_dir, settings_program, restart_list, windows_dir=None,
                    channel_flag="0"):
    """(label, found, expected) after the setup ran into INSTALL_DIR over the fixtures.
    WINDOWS_DIR: INSTALL_DIR as the setup names it, when not its Z: form. CHANNEL_FLAG: "1" for
    a setup started with a "/s" option (the channel rules mark such a start)."""
    windows_dir = windows_dir or wineharness.windows_path(install_dir)
    facts = []
    release_dir = install_dir / VERSION
    data_dir = PRODUCT_DATA / "vantrime" / VERSION
    facts.append(("settings program ended (exit code 0, not its own 3)",
                  settings_program.returncode, 0))
    for path, what in [(release_dir / "VantrimeCore.dll", "the IME's core library"),
                       (release_dir / "VantrimeDict.dat", "the system word list"),
                       (data_dir / "bin" / "VantrimeSetting.exe", "the settings program"),
                       (SYSTEM32 / "vantrime.ime", "the 64-bit IME"),
                       (SYSTEM32 / "libcurl.dll", "the 64-bit download library"),
                       (SYSTEM32 / "DeRovuvuvidoVidiri.dll", "the 64-bit IME support library"),
                       (SYSWOW64 / "vantrime.ime", "the 32-bit IME")]:
        facts.append((f"{path.name} in {path.parent.name} is the stand-in for {what}",
                      stand_in(path, what), True))
    facts += [
        ("the uninstaller written", (release_dir / "Uninstall.exe").is_file(), True),
        ("older core library moved aside", text(release_dir / "VantrimeCore1.tmp"),
         "older core library"),
        ("older IME moved aside", text(SYSTEM32 / "vantrime1.tmp"), "older IME"),
        ("no 64-bit IME in the 32-bit folder", (SYSWOW64 / "libcurl.dll").exists(), False),
        ("earlier release's data removed", (PRODUCT_DATA / "vantrime" / "1.0.0.9").exists(), False)]
    release = f"{windows_dir}\\{VERSION}"
    want = [f"\\??\\{release}\\VantrimeCore1.tmp", "",
            "\\??\\C:\\windows\\system32\\vantrime1.tmp", ""]
    facts.append(("restart list after setup", [e.lower() for e in restart_list.added()],
                  [e.lower() for e in want]))

    values = {name: reg_value(PRODUCT_KEY, name) for name in PRODUCT_VALUES}
    facts.append(("product values", values, {
        "Version": ("REG_SZ", VERSION),
        "InstallDir": ("REG_SZ", windows_dir),
        "Channel": ("REG_SZ", "5566"), "ChannelFlag": ("REG_SZ", channel_flag),
        "ChannelId": ("REG_SZ", "ch042"), "PackageId": ("REG_SZ", "pk7"),
        "SetDefaultInput": ("REG_DWORD", "0x1")}))
    facts += [
        ("release key written", key_exists(PRODUCT_KEY + "\\" + VERSION), True),
        ("update task key removed", key_exists(PRODUCT_KEY + r"\Update"), False),
        ("earlier per-user key removed", key_exists(USER_KEY + r"\1.0.0.9", "64"), False),
        ("per-user key Common spared", key_exists(USER_KEY + r"\Common", "64"), True),
        ("uninstall entry", reg_value(ARP_KEY, "UninstallString"),
         ("REG_SZ", f'"{release}\\Uninstall.exe"'))]
    ini = text(PRODUCT_DATA / "OrinImeDeluxe" / "user" / "default.ini") or ""
    facts += [("VIP number stored", "vipid=731" in ini.replace(" ", ""), True),
              ("per-user data folder made", USER_DATA.is_dir(), True)]

    for link, label, target in [
            (UNINSTALL_LINK, "uninstall shortcut target", release + "\\Uninstall.exe"),
            (SETTINGS_LINK, "settings shortcut target",
             f"C:\\ProgramData\\vantrime\\vantrime\\{VERSION}\\bin\\VantrimeSetting.exe")]:
        found = parse_link(link)["target"] if link.is_file() else f"no shortcut at {link}"
        facts.append((label, found, target))
    return facts


def removed_facts(install_dir, restart_list, after_setup, windows_dir=None):
    """(label, found, expected) after the uninstaller ran; AFTER_SETUP is the restart list's
    additions as the setup left them; WINDOWS_DIR as for installed_facts."""
    windows_dir = windows_dir or wineharness.windows_path(install_dir)
    release_dir = install_dir / VERSION
    recorded = reg_value(PRODUCT_KEY, "UninstallTime", "64")
    facts = [
        ("shortcuts removed", [LINK_FOLDER.exists(), SETTINGS_LINK.exists()], [False, False]),
        ("program files removed",
         [(release_dir / n).exists() for n in ["VantrimeCore.dll", "VantrimeDict.dat"]],
         [False, False]),
        ("release data removed", (PRODUCT_DATA / "vantrime" / VERSION).exists(), False),
        ("IMEs removed", [(SYSTEM32 / "vantrime.ime").exists(),
                          (SYSWOW64 / "vantrime.ime").exists()], [False, False]),
        ("personal data removed", [USER_DATA.exists(), key_exists(USER_KEY, "64")],
         [False, False]),
        ("product key removed", key_exists(PRODUCT_KEY), False),
        ("uninstall entry removed", key_exists(ARP_KEY), False),
        ("uninstall time recorded", recorded and recorded[0], "REG_BINARY")]

    # What is still in the release folder (the core library moved aside at setup, and the
    # running uninstaller itself where Windows keeps it) goes with the folder at restart.
    added = restart_list.added()[len(after_setup):]
    release = f"{windows_dir}\\{VERSION}".lower()
    left = sorted(p.name.lower() for p in release_dir.iterdir()) if release_dir.exists() else []
    registered = [e.lower() for e in added[0::2]]
    facts += [
        ("restart list after removal: the folder's entries",
         sorted(e for e in registered if e.startswith(f"\\??\\{release}\\")),
         sorted(f"\\??\\{release}\\{name}" for name in left)),
        ("restart list after removal: the folder last",
         registered[-1:] if left else [], [f"\\??\\{release}"] if left else [])]
    return facts
