"""Shortcuts made and removed by a real installer, the .lnk files read from outside.

The installer is built twice: PHASE=make, then PHASE=delete. Between the runs the hook parses
the two shortcut files itself (the shell link binary format), so a link that the shell's own
object would read back differently from what the file holds is caught too.
"""
import pathlib
import shutil

import wineharness
from shelllink import host_path, parse_link  # noqa: F401

UNINSTALL_LINK = "卸载Vantri输入法.lnk"
SETTINGS_LINK = "Vantri输入法设置程序.lnk"
INNER_NAME = "Vantri输入法"


def notes(lines):
    found = {}
    for line in lines:
        if line.startswith("note "):
            key, _, value = line[5:].partition(" ")
            found[key] = value
    return found


def expect(case, label, got, want):
    if got != want:
        case.fail(f"{label}: got {got!r} want {want!r}")


def run(case):
    make = case.build({"PHASE": "make"}, case.folder / "shortcuts_make.exe")
    delete = case.build({"PHASE": "delete"}, case.folder / "shortcuts_delete.exe")
    lines = case.run(make)
    found = notes(lines)
    if not {"startmenu", "desktop", "appdata", "exedir"} <= found.keys():
        case.fail(f"missing notes in {lines}")
        return
    outer = host_path(found["startmenu"])
    inner = outer / INNER_NAME
    settings_link = host_path(found["desktop"]) / SETTINGS_LINK
    try:
        uninstall_link = inner / UNINSTALL_LINK
        if not uninstall_link.exists():
            case.fail(f"no uninstall link at {uninstall_link}")
        else:
            link = parse_link(uninstall_link)
            folder = found["exedir"] + "\\app\\2.0.0.2"
            expect(case, "uninstall link target", link["target"], folder + "\\Uninstall.exe")
            expect(case, "uninstall link working folder", link.get("working_dir"), folder)
            expect(case, "uninstall link arguments", link.get("arguments"), None)
        expect(case, "inner folder", sorted(p.name for p in inner.iterdir()),
               sorted([UNINSTALL_LINK, "extra.txt"]))
        if not settings_link.exists():
            case.fail(f"no settings link at {settings_link}")
        else:
            link = parse_link(settings_link)
            bin_folder = found["appdata"] + "\\vantrime\\vantrime\\2.0.0.2\\bin"
            expect(case, "settings link target", link["target"],
                   bin_folder + "\\VantrimeSetting.exe")
            expect(case, "settings link working folder", link.get("working_dir"), bin_folder)

        lines = case.run(delete)
        expect(case, "inner folder after delete", inner.exists(), False)
        expect(case, "outer folder after delete", sorted(p.name for p in outer.iterdir())
               if outer.exists() else None, ["keep.txt"])
        expect(case, "settings link after delete", settings_link.exists(), False)
    finally:
        shutil.rmtree(outer, ignore_errors=True)
        if settings_link.exists():
            settings_link.unlink()
