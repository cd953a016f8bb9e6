"""Runs macros.nsi with "sxx42" on its command line, lays out the shared data folder its
CleanOldFolder call empties, and checks what its file macros put on Windows' restart list.
Everything it made in the prefix goes again and the restart list is put back as it was."""
import shutil

import nsisharness
import wineharness


def check(case, name, got, want):
    if got != want:
        case.fail(f"{name}: got {got!r} want {want!r}")


def run(case):
    shared_parent = wineharness.PREFIX / "drive_c" / "ProgramData" / "vantrime"
    shared = shared_parent / "vantrime"
    made_shared = not shared_parent.exists()
    restart_list = nsisharness.RestartList(case.folder)
    restart_list.save()
    try:
        if made_shared:
            for folder in ["1.0.0.9", "keepA", "keepB", "user"]:
                (shared / folder).mkdir(parents=True)
            (shared / "log.txt").write_text("log")
        case.build()
        case.run(args=["sxx42"])
        if made_shared:
            check(case, "CleanOldFolder", sorted(p.name for p in shared.iterdir()),
                  ["keepA", "keepB", "user"])
        work = wineharness.windows_path(case.folder / "work")
        want = [f"\\??\\{work}\\held1.tmp", "", f"\\??\\{work}\\next.dll", "",
                f"\\??\\{work}\\old\\x.dll", "", f"\\??\\{work}\\old", ""]
        check(case, "restart list", [entry.lower() for entry in restart_list.added()],
              [entry.lower() for entry in want])
    finally:
        restart_list.restore()
        if made_shared:
            shutil.rmtree(shared_parent, ignore_errors=True)
