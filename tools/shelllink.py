"""Shell link (.lnk) files read from outside, in their binary format, and Windows paths of the
harness prefix on the host; shared by the nsis cases and the demo.

  parse_link(path)          target, working folder and the other strings of a .lnk file
  host_path(windows_path)   the Linux path of a Windows path in the prefix (C:) or on Z:
"""
import pathlib
import struct

import wineharness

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

