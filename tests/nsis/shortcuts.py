"""Shortcuts made and removed by a real installer, the .lnk files read from outside.

The installer is built twice: PHASE=make, then PHASE=delete. Between the runs the hook parses
the two shortcut files itself (the shell link binary format), so a link that the shell's own
object would read back differently from what the file holds is caught too.
"""
import pathlib
import shutil
import struct

import wineharness

UNINSTALL_LINK = "卸载Vantri输入法.lnk"
SETTINGS_LINK = "Vantri输入法设置程序.lnk"
INNER_NAME = "Vantri输入法"

# Link flags of the shell link header.
HAS_ID_LIST = 0x01
HAS_LINK_INFO = 0x02
STRING_FLAGS = (("name", 0x04), ("relative_path", 0x08), ("working_dir", 0x10),
                ("arguments", 0x20), ("icon_location", 0x40))
IS_UNICODE = 0x80
LINK_HEADER_SIZE = 0x4C


def host_path(windows_path):
    """The Linux path of a Windows path inside the harness prefix (C:) or on Z:."""
    drive, rest = windows_path[0].lower(), windows_path[3:].replace("\\", "/")
    if drive == "z":
        return pathlib.Path("/" + rest)
    return wineharness.PREFIX / f"drive_{drive}" / rest


def _c_string(data, offset, unicode):
    if unicode:
        end = offset
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[offset:end].decode("utf-16-le")
    end = data.index(b"\0", offset)
    return data[offset:end].decode("gbk")


def parse_link(path):
    """Target, working folder and the other strings of a .lnk file."""
    data = pathlib.Path(path).read_bytes()
    if struct.unpack_from("<I", data, 0)[0] != LINK_HEADER_SIZE:
        raise ValueError(f"{path}: not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    offset = LINK_HEADER_SIZE
    if flags & HAS_ID_LIST:
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    result = {"target": None}
    if flags & HAS_LINK_INFO:
        size, header_size, info_flags, _volume, base, _network, suffix = struct.unpack_from(
            "<7I", data, offset)
        unicode_base = None
        if header_size >= 0x24:
            unicode_base, unicode_suffix = struct.unpack_from("<2I", data, offset + 28)
        if info_flags & 1:
            if unicode_base:
                result["target"] = (_c_string(data, offset + unicode_base, True) +
                                    _c_string(data, offset + unicode_suffix, True))
            else:
                result["target"] = (_c_string(data, offset + base, False) +
                                    _c_string(data, offset + suffix, False))
        offset += size
    for name, bit in STRING_FLAGS:
        if flags & bit:
            count = struct.unpack_from("<H", data, offset)[0]
            offset += 2
            if flags & IS_UNICODE:
                text = data[offset:offset + 2 * count].decode("utf-16-le")
                offset += 2 * count
            else:
                text = data[offset:offset + count].decode("gbk")
                offset += count
            # The format's count leaves the terminator out; Wine's writer counts it in.
            result[name] = text.rstrip("\0")
    return result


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
