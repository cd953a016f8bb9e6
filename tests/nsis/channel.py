"""Runs the channel installer under the names and arguments of real downloads and judges what
it learnt about itself and the VIP number it stored in the shared settings file."""
import pathlib
import re
import shutil

import wineharness

NOTE = re.compile(r"^note (\w+)=(?:\[(.*)\]|(<none>))$")


def notes(lines):
    found = {}
    for line in lines:
        match = NOTE.match(line)
        if match:
            found[match.group(1)] = match.group(2) if match.group(3) is None else None
    return found


def run(case):
    case.build()
    product = wineharness.PREFIX / "drive_c" / "ProgramData" / "vantrime"
    if product.exists():
        case.fail(f"{product} is already present; it is not ours to change")
        return
    settings = product / "OrinImeDeluxe" / "user"
    folder_has_underscore = "_" in str(case.folder)
    folder_has_marker = "sxx" in wineharness.windows_path(case.folder)
    # (installer name, arguments, expected notes; None: nothing stored)
    runs = [
        ("vantrime_setup_731.exe", [],
         {"vip": "731", "channel": "", "flag": "0", "channelid": "setup", "packageid": "731",
          "pagetype": "0", "cmdline": ""}),
        ("vantrime_setup_731 (1).exe", [], {"vip": "731 (1)", "packageid": "731 (1)"}),
        ("vantrime_cl5566_full.exe", ["/s", "sxx1", "abc", "sxx2", "tail"],
         {"channel": "5566_full", "flag": "1", "cmdline": "xx2 tail", "vip": "full"}),
        ("vantrime-bamboo_x.exe", ["/QUDAO=Abc", "/silent"],
         {"channel": "abc", "flag": "1", "pagetype": "1", "channelid": "x", "packageid": "",
          "vip": "x"}),
        ("setup_2024_0601_0001.exe", ["sxx42"], {"channel": "250000", "flag": "0", "cmdline": "xx42"}),
    ]
    if not folder_has_underscore:
        runs.append(("vantrime.exe", [], {"vip": None, "channelid": "gw", "packageid": ""}))
    try:
        settings.mkdir(parents=True)
        for name, args, expected in runs:
            exe = case.folder / name
            shutil.copyfile(case.exe, exe)
            ini = settings / "default.ini"
            if ini.exists():
                ini.unlink()
            got = notes(case.run(exe=exe, args=args))
            for key, want in expected.items():
                if key == "cmdline" and folder_has_marker:
                    continue
                if got.get(key, "<missing>") != want:
                    case.fail(f"{name} {args}: {key} is {got.get(key, '<missing>')!r}, want {want!r}")
        # Without the settings folder nothing is written and no folder is made.
        shutil.rmtree(product)
        exe = case.folder / "vantrime_setup_731.exe"
        got = notes(case.run(exe=exe))
        if got.get("vip", "<missing>") is not None:
            case.fail(f"without the settings folder: vip is {got.get('vip')!r}, want nothing stored")
        if product.exists():
            case.fail("SaveVipNum made the product's shared data folder")
    finally:
        shutil.rmtree(product, ignore_errors=True)
