"""Lays out the fixtures of files.nsi, runs it twice (place, then remove) and checks the files
and Windows' restart list from outside. Everything made in the prefix is taken away again and
the restart list is put back as it was found."""
import shutil

import nsisharness
import wineharness

PLACED = ["vantrime.ime", "libcurl.dll", "DeRovuvuvidoVidiri.dll"]


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)


def check(case, name, got, want):
    if got != want:
        case.fail(f"{name}: got {got!r} want {want!r}")


def run(case):
    drive = wineharness.PREFIX / "drive_c"
    system32 = drive / "windows" / "system32"
    syswow64 = drive / "windows" / "syswow64"
    shared_parent = drive / "ProgramData" / "vantrime"
    shared = shared_parent / "vantrime"
    work = case.folder / "work"
    win = wineharness.windows_path(work)
    restart_list = nsisharness.RestartList(case.folder)
    made_shared = not shared_parent.exists()
    restart_list.save()
    try:
        write(work / "source.txt", "new")
        write(work / "target.txt", "old")
        write(work / "tree" / "a.txt", "a")
        write(work / "tree" / "sub" / "b.txt", "b")
        write(work / "one.dll", "one")
        write(work / "old" / "x.dll", "x")
        write(work / "a.dll", "in use")
        write(work / "a1.tmp", "earlier")
        for name in PLACED:
            write(work / "ime" / name, f"new {name}")
        write(system32 / "vantrime.ime", "old ime")
        if made_shared:
            for folder in ["1.0.0.9", "2.0.0.1", "2.0.0.2", "user", "User"]:
                write(shared / folder / "data.txt", "data")
            write(shared / "log.txt", "log")

        case.build()
        case.run()

        check(case, "CopyFileTo replaced", (work / "target.txt").read_text(), "new")
        check(case, "CopyFolderTo tree", (work / "tree-copy" / "sub" / "b.txt").exists(), True)
        check(case, "RenameFile moved", (work / "a2.tmp").read_text(), "in use")
        check(case, "RenameFile freed", (work / "a.dll").exists(), False)
        for name in PLACED:
            check(case, f"{name} in system32", (system32 / name).read_text(), f"new {name}")
            check(case, f"{name} not in syswow64", (syswow64 / name).exists(), False)
        check(case, "vantrime.ime moved aside", (system32 / "vantrime1.tmp").read_text(), "old ime")
        if made_shared:
            check(case, "CleanOldFolder", sorted(p.name for p in shared.iterdir()),
                  ["2.0.0.1", "2.0.0.2", "user"])

        def nt(path):
            return "\\??\\" + path

        want = [nt(win + "\\one.dll"), "",
                nt(win + "\\old\\x.dll"), "", nt(win + "\\old"), "",
                nt(win + "\\a2.tmp"), "",
                nt("C:\\windows\\system32\\vantrime1.tmp"), ""]
        before = restart_list.saved_entries()
        added = restart_list.added()
        check(case, "restart list", [entry.lower() for entry in added], [entry.lower() for entry in want])

        case.run(args=["/phase=remove"])
        check(case, "DeleteFileFromSystemx64 removed the IME", (system32 / "vantrime.ime").exists(), False)
        check(case, "DeleteFileFromSystemx64 kept libcurl.dll", (system32 / "libcurl.dll").exists(), True)
        check(case, "nothing more registered", restart_list.entries()[len(before):], added)
    finally:
        restart_list.restore()
        for name in PLACED + ["vantrime1.tmp", "vantrime2.tmp"]:
            (system32 / name).unlink(missing_ok=True)
        if made_shared:
            shutil.rmtree(shared_parent, ignore_errors=True)

