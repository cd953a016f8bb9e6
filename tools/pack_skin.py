#!/usr/bin/env python3
"""Packs the skin's layouts and pictures into the ZIP archive the module carries as its
"ZIPRES" resource.

Usage: pack_skin.py OUTPUT.zip FILE...

Members are deflated, named by their file name alone (the package is flat), sorted, and carry a
fixed time stamp so the same skin always gives the same bytes. Two files whose names differ only
in letter case are refused: the kit finds members without regard to case, so one of them could
never be read.
"""
import os
import sys
import zipfile

FIXED_TIME = (2020, 1, 1, 0, 0, 0)


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    output, files = argv[0], argv[1:]
    by_folded_name = {}
    for path in files:
        name = os.path.basename(path)
        if name.lower() in by_folded_name:
            print(f"pack_skin: {path} and {by_folded_name[name.lower()]} differ only in letter case",
                  file=sys.stderr)
            return 1
        by_folded_name[name.lower()] = path
    temporary = output + ".part"
    with zipfile.ZipFile(temporary, "w") as archive:
        for path in sorted(files, key=lambda p: os.path.basename(p)):
            info = zipfile.ZipInfo(os.path.basename(path), FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            with open(path, "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)
    os.replace(temporary, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
