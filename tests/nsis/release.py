"""The release zip as a script author gets it: ./tools/release.sh packs it, it is unpacked into a
temporary folder outside the repository, and from there alone

  - its layout is that of an NSIS folder, and its DLL is the one just built;
  - every export of that DLL has its reference entry and its macro;
  - every link of its docs resolves inside the unpacked Docs folder;
  - the example builds with makensis, run in the unpacked example folder with no path into the
    repository, and runs through both windows like the examples case.
"""
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import wineharness

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import examples  # noqa: E402

ROOT = wineharness.ROOT
TOP_FOLDERS = {"Plugins", "Include", "Examples", "Docs"}
REQUIRED = [
    "Plugins/x86-unicode/VoVavizo.dll",
    "Include/VoVavizo.nsh",
    "Examples/VoVavizo/vantrime_setup.nsi",
    "Docs/VoVavizo/README.md",
    "Docs/VoVavizo/exports.md",
    "Docs/VoVavizo/threads.md",
    "Docs/VoVavizo/reskin.md",
    "Docs/VoVavizo/licences.md",
    "Docs/VoVavizo/windows/README.md",
    "Docs/VoVavizo/licences/zlib.txt",
    "Docs/VoVavizo/licences/gcc-runtime.txt",
    "Docs/VoVavizo/licences/GPL-3.txt",
    "Docs/VoVavizo/licences/mingw-w64.txt",
]
# Plain C functions for native callers: a script has Push and Pop instead.
NATIVE_EXPORTS = {"PushInt", "PopInt", "PushString", "PopString"}
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^###\s+(.*)$", re.MULTILINE)


def exported_names(dll):
    """The export table's names; a decorated C++ name counts by its plain name."""
    out = subprocess.run(["i686-w64-mingw32-objdump", "-p", str(dll)], capture_output=True,
                         text=True, timeout=60).stdout
    table = out.split("[Ordinal/Name Pointer] Table", 1)[-1]
    names = set()
    for line in table.splitlines()[1:]:
        match = re.match(r"\s*\[\s*\d+\]\s+(\S+)", line)
        if not match:
            break
        name = match.group(1)
        names.add(name[1:].split("@@", 1)[0] if name.startswith("?") else name)
    return names


def check_layout(case, unpacked, archive_names):
    for name in archive_names:
        if name.split("/", 1)[0] not in TOP_FOLDERS:
            case.fail(f"the zip holds {name}, outside {sorted(TOP_FOLDERS)}")
    for name in REQUIRED:
        if not (unpacked / name).is_file():
            case.fail(f"the zip has no {name}")
    shipped = unpacked / "Plugins" / "x86-unicode" / "VoVavizo.dll"
    if shipped.is_file() and shipped.read_bytes() != (wineharness.BUILD / "VoVavizo.dll").read_bytes():
        case.fail("the zip's VoVavizo.dll is not the module just built")


def check_reference(case, unpacked):
    docs = unpacked / "Docs" / "VoVavizo"
    headings = [h for page in sorted((docs / "exports").glob("*.md"))
                for h in HEADING.findall(page.read_text(encoding="utf-8"))]
    header = (unpacked / "Include" / "VoVavizo.nsh").read_text(encoding="utf-8")
    names = exported_names(unpacked / "Plugins" / "x86-unicode" / "VoVavizo.dll")
    if len(names) < 10:
        case.fail(f"only {len(names)} exports read from the shipped DLL")
    for name in sorted(names):
        if not any(f"`{name}`" in heading for heading in headings):
            case.fail(f"export {name} has no reference entry in Docs/VoVavizo/exports/")
        if name not in NATIVE_EXPORTS and not re.search(rf"^!macro VV_{re.escape(name)}\b",
                                                         header, re.MULTILINE):
            case.fail(f"export {name} has no macro VV_{name} in Include/VoVavizo.nsh")
    index = (docs / "exports.md").read_text(encoding="utf-8")
    for page in sorted((docs / "exports").glob("*.md")):
        if f"(exports/{page.name})" not in index:
            case.fail(f"exports.md does not link exports/{page.name}")


def check_links(case, unpacked):
    docs = unpacked / "Docs" / "VoVavizo"
    pages = sorted(docs.rglob("*.md"))
    for page in pages:
        for target in LINK.findall(page.read_text(encoding="utf-8")):
            if re.match(r"[a-z]+:", target) or target.startswith("#"):
                continue
            path = (page.parent / target.split("#", 1)[0]).resolve()
            if not path.exists():
                case.fail(f"{page.relative_to(unpacked)}: the link {target} leads nowhere")
            elif docs.resolve() not in path.parents and path != docs.resolve():
                case.fail(f"{page.relative_to(unpacked)}: the link {target} leaves Docs/VoVavizo")


def check_no_repository_path(case, unpacked):
    marker = str(ROOT).encode()
    for path in unpacked.rglob("*"):
        if path.is_file() and marker in path.read_bytes():
            case.fail(f"{path.relative_to(unpacked)} names the repository's folder {ROOT}")


def build_example(case, unpacked):
    # From the unpacked folder's top, as from an NSIS folder the zip was unpacked into.
    folder = unpacked / "Examples" / "VoVavizo"
    proc = subprocess.run(["makensis", "-V2", "-INPUTCHARSET", "UTF8",
                           "Examples/VoVavizo/vantrime_setup.nsi"],
                          cwd=unpacked, capture_output=True, text=True, timeout=300)
    exe = folder / "vantrime_setup.exe"
    if proc.returncode != 0 or not exe.exists():
        case.fail(f"the example does not build from the unpacked zip:\n{proc.stdout}\n{proc.stderr}")
        return None
    return exe


def run(case):
    proc = subprocess.run([str(ROOT / "tools" / "release.sh")], capture_output=True, text=True,
                          timeout=900, cwd=ROOT)
    lines = proc.stdout.strip().splitlines()
    zip_path = pathlib.Path(lines[-1]) if lines else None
    if proc.returncode != 0 or zip_path is None or not zip_path.is_file():
        case.fail(f"./tools/release.sh failed ({proc.returncode}):\n{proc.stdout}\n{proc.stderr}")
        return
    version = re.search(r"VoVavizo-([0-9.]+)\.zip$", zip_path.name)
    if zip_path.parent != wineharness.BUILD / "release" or not version:
        case.fail(f"the zip is {zip_path}, want build/win/release/VoVavizo-<version>.zip")
    unpacked = pathlib.Path(tempfile.mkdtemp(prefix="vovavizo-release-"))
    try:
        with zipfile.ZipFile(zip_path) as archive:
            archive.extractall(unpacked)
            archive_names = archive.namelist()
        check_layout(case, unpacked, archive_names)
        check_reference(case, unpacked)
        check_links(case, unpacked)
        check_no_repository_path(case, unpacked)
        exe = build_example(case, unpacked)
        if exe is not None:
            examples.install_and_remove(case, exe)
    finally:
        shutil.rmtree(unpacked, ignore_errors=True)
