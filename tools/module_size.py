#!/usr/bin/env python3
"""Where the bytes of VoVavizo.dll go: file size, the image sections, and the resources by type.

  module_size.py [DLL] [--budget BYTES]

Reads the file's own PE headers and resource directory (no tools needed). With --budget it exits
non-zero when the file is larger, so a test can hold the module to its size.
"""
import argparse
import pathlib
import struct
import sys

DEFAULT_DLL = pathlib.Path(__file__).resolve().parents[1] / "build" / "win" / "VoVavizo.dll"
RESOURCE_TYPES = {3: "icon entries", 14: "icon group directory", 16: "version record", 24: "manifest"}
RESOURCE_DIRECTORY_INDEX = 2
SUBDIRECTORY_BIT = 0x80000000


class Image:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise SystemExit("not a PE file")
        sections, optional_size = struct.unpack_from("<2xH12xH", data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        self.resource_rva = struct.unpack_from("<I", data, directories + 8 * RESOURCE_DIRECTORY_INDEX)[0]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            name, virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode(), virtual_size, rva, raw_size, raw_offset))

    def offset_of(self, rva):
        for _, virtual_size, start, raw_size, raw_offset in self.sections:
            if start <= rva < start + max(virtual_size, raw_size):
                return raw_offset + rva - start
        raise SystemExit(f"RVA {rva:#x} is in no section")

    def resources(self):
        """Total data bytes and entry count per resource type (an id, or a name)."""
        totals = {}
        if self.resource_rva == 0:
            return totals
        base = self.offset_of(self.resource_rva)

        def entries(directory):
            named, numbered = struct.unpack_from("<12xHH", self.data, base + directory)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                if name & SUBDIRECTORY_BIT:
                    at = base + (name & ~SUBDIRECTORY_BIT)
                    length = struct.unpack_from("<H", self.data, at)[0]
                    name = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield name, target

        def data_size(target):
            if target & SUBDIRECTORY_BIT:
                return sum(data_size(t) for _, t in entries(target & ~SUBDIRECTORY_BIT))
            return struct.unpack_from("<4xI", self.data, base + target)[0]

        for kind, target in entries(0):
            names = list(entries(target & ~SUBDIRECTORY_BIT))
            totals[kind] = (sum(data_size(t) for _, t in names), len(names))
        return totals


def report(dll, out=sys.stdout):
    data = pathlib.Path(dll).read_bytes()
    image = Image(data)
    print(f"{pathlib.Path(dll).name}: {len(data):,} bytes ({len(data) / 1024:.1f} KiB) on disk", file=out)
    print("  sections (bytes in the file):", file=out)
    for name, _, _, raw_size, _ in image.sections:
        if raw_size:
            print(f"    {name:<10} {raw_size:>9,}", file=out)
    print("  resources (data bytes):", file=out)
    for kind, (size, count) in sorted(image.resources().items(), key=lambda item: -item[1][0]):
        label = RESOURCE_TYPES.get(kind, f'"{kind}"' if isinstance(kind, str) else f"type {kind}")
        print(f"    {label:<22} {size:>9,}  ({count} entr{'y' if count == 1 else 'ies'})", file=out)
    return len(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("dll", nargs="?", default=DEFAULT_DLL)
    parser.add_argument("--budget", type=int, help="fail when the file has more bytes than this")
    arguments = parser.parse_args()
    size = report(arguments.dll)
    if arguments.budget is not None:
        verdict = "within" if size <= arguments.budget else "OVER"
        print(f"  budget {arguments.budget:,} bytes: {verdict} by {abs(arguments.budget - size):,}")
        return 0 if size <= arguments.budget else 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
