#!/usr/bin/env python3
"""Packs the release zip from the built module, the header, the examples and the docs.

  release.py [OUTPUT_FOLDER]      default build/win/release; prints the zip's path

The zip unpacks into an NSIS folder as plug-ins are shipped:
  Plugins/x86-unicode/VoVavizo.dll
  Include/VoVavizo.nsh
  Examples/VoVavizo/...           the example setup program, examples/setup/ (it builds
                                  against the unpacked zip alone)
  Docs/VoVavizo/...               the reference, the threads and re-skin pages, the window
                                  pictures, the licence table and the licence texts
The version is the module's own file version (res/VoVavizo.rc).
"""
import pathlib
import re
import sys
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "win"

# The runtimes linked into the module, each with the Debian file that holds its licence text.
LICENCE_TEXTS = {
    "zlib.txt": pathlib.Path("/usr/share/doc/libz-mingw-w64-dev/copyright"),
    "gcc-runtime.txt": pathlib.Path("/usr/share/doc/gcc-mingw-w64-base/copyright"),
    "GPL-3.txt": pathlib.Path("/usr/share/common-licenses/GPL-3"),
    "mingw-w64.txt": pathlib.Path("/usr/share/doc/mingw-w64-i686-dev/copyright"),
}


class ReleaseError(Exception):
    pass


def version():
    text = (ROOT / "res" / "VoVavizo.rc").read_text(encoding="utf-8")
    match = re.search(r'VALUE "FileVersion", "([0-9.]+)"', text)
    if not match:
        raise ReleaseError("res/VoVavizo.rc names no FileVersion")
    return match.group(1)


def members():
    """(name in the zip, file on disk) for everything the release holds."""
    dll = BUILD / "VoVavizo.dll"
    if not dll.exists():
        raise ReleaseError(f"{dll} is not built: cmake --preset win && cmake --build --preset win")
    found = [("Plugins/x86-unicode/VoVavizo.dll", dll),
             ("Include/VoVavizo.nsh", ROOT / "Include" / "VoVavizo.nsh")]
    # The example setup program and its folder.
    for path in sorted((ROOT / "examples" / "setup").iterdir()):
        if path.is_file() and path.suffix in (".nsi", ".nsh", ".md"):
            found.append((f"Examples/VoVavizo/{path.name}", path))
    docs = ROOT / "docs"
    for path in sorted(docs.rglob("*")):
        if path.is_file() and path.suffix in (".md", ".png"):
            found.append((f"Docs/VoVavizo/{path.relative_to(docs).as_posix()}", path))
    for name, source in LICENCE_TEXTS.items():
        if not source.exists():
            raise ReleaseError(f"{source} is missing: it holds the licence of a runtime the "
                               "module links (tools/install-deps.sh installs it)")
        found.append((f"Docs/VoVavizo/licences/{name}", source))
    return found


def pack(out_folder):
    out_folder = pathlib.Path(out_folder)
    out_folder.mkdir(parents=True, exist_ok=True)
    target = out_folder / f"VoVavizo-{version()}.zip"
    partial = target.with_suffix(".zip.part")
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, path in members():
            archive.write(path, name)
    partial.replace(target)
    return target


def main():
    try:
        target = pack(sys.argv[1] if len(sys.argv) > 1 else BUILD / "release")
    except ReleaseError as error:
        print(f"release: {error}", file=sys.stderr)
        return 1
    print(target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
