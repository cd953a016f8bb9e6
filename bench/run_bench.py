#!/usr/bin/env python3
"""Benchmarks measured side by side in one run (the machine is shared; only ratios are stable).

  export cost: VoVavizo::CompareVersion against ${VersionCompare} (WordFunc.nsh), same inputs
  skin cost: the install window's first frame against raw inflate + PNG decode
  first window: a stock Modern UI 2 installer and our install window's layout, launched in
    turn, each from launch to the window that stays on the screen; the bare process start; and
    in-process, our layout from Create to its first layered update, a full repaint and a
    progress-bar-only repaint against one bare layered update of the ready frame
  module size: VoVavizo.dll on disk, its sections and resources (tools/module_size.py)
Further benchmarks register themselves in BENCHES; name some to run only those.
"""
import os
import pathlib
import statistics
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tools"))
import module_size as module_layout  # noqa: E402
import nsisharness  # noqa: E402
import wineharness  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent
CALLS = 5000


def export_cost():
    folder = nsisharness.fresh_folder("bench-compare-version")
    exe = nsisharness.build(HERE / "compare_version.nsi", folder / "bench.exe", {"CALLS": CALLS})
    if nsisharness.run(exe, timeout=300) != 0:
        raise SystemExit("the benchmark installer failed")
    values = {}
    for line in (folder / "bench.txt").read_text().splitlines():
        key, ticks, *rest = line.split()
        values[key] = (int(ticks), rest[0] if rest else "")
    frequency = values["frequency"][0]
    empty = values["empty"][0]
    per_call = {k: (values[k][0] - empty) / frequency / CALLS * 1e6 for k in ("plugin", "direct", "macro")}
    if values["plugin"][1] != "1" or values["direct"][1] != "1" or values["macro"][1] != "2":
        raise SystemExit(f"unexpected answers: {values}")
    print(f"VoVavizo::CompareVersion           {per_call['plugin']:8.2f} us/call")
    print(f"CallInstDLL ... CompareVersion     {per_call['direct']:8.2f} us/call")
    print(f"${{VersionCompare}} (WordFunc.nsh)   {per_call['macro']:8.2f} us/call")
    print(f"ratio macro / plug-in call         {per_call['macro'] / per_call['plugin']:8.1f} x")
    print(f"ratio macro / CallInstDLL          {per_call['macro'] / per_call['direct']:8.1f} x")
    print(f"  ({CALLS} calls each, script loop cost of {empty / frequency / CALLS * 1e6:.2f} us/iteration taken off)")


def in_process_cost():
    """The export's own work, called in-process through a fake host (no engine around it)."""
    code, output = wineharness.run(wineharness.BUILD / "bench_exports.exe", timeout=120)
    if code != 0:
        raise SystemExit(f"bench_exports failed:\n{output}")
    print(output.strip())


def skin_cost():
    """The install window's first frame from the module's package, against inflate + decode alone."""
    code, output = wineharness.run(wineharness.BUILD / "bench_skin.exe", timeout=300)
    if code != 0:
        raise SystemExit(f"bench_skin failed:\n{output}")
    print(output.strip())


# Launches of each program for the window figures, interleaved; the first of each is a warm-up
# and not counted.
WINDOW_LAUNCHES = 10
# A window counts as the one that stays once no other window of its title has come for this long.
STAY_S = 0.3
MUI2_TITLE = "Mui2Bench Setup"
BENCH_WINDOW_TITLE = "vovavizo-bench-window"


def _visible_windows(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                           capture_output=True, text=True, timeout=10)
    return found.stdout.split()


class Launch:
    """One launch watched from outside: when each visible X window of the title was first seen.

    Under Wine a window can be mapped once and then replaced by another X window (a window that
    turns layered after it was shown is); the user sees the picture only in the one that stays."""

    def __init__(self, seen, stays):
        self.seen = seen  # X window id -> seconds from launch to its first sighting
        self.stays = stays  # the one still on the screen at the end

    @property
    def first_s(self):
        return min(self.seen.values())

    @property
    def stays_s(self):
        return self.seen[self.stays]

    @property
    def windows(self):
        return len(self.seen)


def _launch_until_it_stays(program, args, title, log, timeout=30):
    """Starts the program and watches the X screen until a visible window of that title has
    stood alone for STAY_S; the program (its process group, which this function started) is then
    ended."""
    env = {**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]}
    with open(log, "wb") as out:
        start = time.monotonic()
        proc = subprocess.Popen(["wine", str(program), *args], env=env, stdout=out, stderr=out,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        try:
            seen = {}
            last_change = None
            while True:
                now = time.monotonic() - start
                windows = _visible_windows(title)
                for window in windows:
                    if window not in seen:
                        seen[window] = now
                        last_change = now
                if windows and now - last_change >= STAY_S:
                    return Launch(seen, windows[-1])
                if now > timeout or proc.poll() is not None:
                    raise SystemExit(f"{program} showed no window titled {title!r}; log: {log}")
        finally:
            if proc.poll() is None:
                os.killpg(proc.pid, 9)
            proc.wait()


def _interleaved(programs):
    """Launches of each (label, measure) in turn, A B A B ...; the first round is a warm-up."""
    launches = {label: [] for label, _ in programs}
    for round_number in range(WINDOW_LAUNCHES):
        for label, measure in programs:
            result = measure()
            if round_number > 0:
                launches[label].append(result)
    return launches


def _bare_start(program, log):
    env = wineharness.base_env()
    with open(log, "wb") as out:
        start = time.monotonic()
        code = subprocess.run(["wine", str(program), "--bare"], env=env, stdout=out, stderr=out,
                              stdin=subprocess.DEVNULL, timeout=60).returncode
        took = time.monotonic() - start
    if code != 0:
        raise SystemExit(f"{program} --bare failed with {code}; log: {log}")
    return took


def _median_after_warmup(measure):
    return statistics.median([measure() for _ in range(WINDOW_LAUNCHES)][1:])


def first_window():
    """Our install window's first frame against the stock Modern UI 2 first page, same Wine."""
    folder = nsisharness.fresh_folder("bench-first-window")
    mui2 = nsisharness.build(HERE / "mui2_first_page.nsi", folder / "mui2.exe")
    window = wineharness.BUILD / "bench_window.exe"
    log = folder / "launch.log"
    launches = _interleaved([
        ("mui2", lambda: _launch_until_it_stays(mui2, [], MUI2_TITLE, log)),
        ("ours", lambda: _launch_until_it_stays(window, ["--hold"], BENCH_WINDOW_TITLE, log)),
    ])
    mui2_seconds = statistics.median(l.stays_s for l in launches["mui2"])
    ours_seconds = statistics.median(l.stays_s for l in launches["ours"])
    ours_first_seconds = statistics.median(l.first_s for l in launches["ours"])
    ours_windows = max(l.windows for l in launches["ours"])
    bare_seconds = _median_after_warmup(lambda: _bare_start(window, log))
    code, output = wineharness.run(window, timeout=120, log=folder / "in-process.log")
    if code != 0:
        raise SystemExit(f"bench_window failed:\n{output}")
    figures = {}
    for line in output.splitlines():
        key, _, value = line.partition(" ")
        if value:
            figures[key] = float(value)
    create_ms = figures["create_to_first_present_ms"]
    full_ms = figures["full_repaint_ms"]
    progress_ms = figures["progress_repaint_ms"]
    bare_ms = figures["bare_update_ms"]
    render_ms = figures["render_only_ms"]
    print(f"stock MUI2 installer, launch to visible first page  {mui2_seconds * 1e3:8.1f} ms")
    print(f"bare process start under Wine                       {bare_seconds * 1e3:8.1f} ms")
    print(f"install layout window, launch to the one that stays {ours_seconds * 1e3:8.1f} ms")
    print(f"  its first X window seen                           {ours_first_seconds * 1e3:8.1f} ms"
          f" ({ours_windows} X window(s) at most in one launch)")
    print(f"install layout, Create to first UpdateLayeredWindow {create_ms:8.2f} ms")
    print(f"full repaint of the install window                  {full_ms:8.3f} ms")
    print(f"progress-bar-only repaint                           {progress_ms:8.3f} ms")
    print(f"bare UpdateLayeredWindow of the ready frame (whole) {bare_ms:8.3f} ms")
    print(f"  the full frame's drawing alone, not presented     {render_ms:8.3f} ms")
    print(f"ratio MUI2 first page / our Create-to-present       {mui2_seconds * 1e3 / create_ms:8.1f} x")
    print(f"ratio MUI2 less bare start / our Create-to-present  "
          f"{(mui2_seconds - bare_seconds) * 1e3 / create_ms:8.1f} x")
    print(f"ratio MUI2 launch / our launch, both to what stays  {mui2_seconds / ours_seconds:8.2f} x")
    print(f"ratio full / progress-only repaint                  {full_ms / progress_ms:8.1f} x")
    print(f"ratio full repaint / bare layered update            {full_ms / bare_ms:8.2f} x")
    print(f"ratio progress step / bare layered update           {progress_ms / bare_ms:8.2f} x")
    print(f"  (medians of {WINDOW_LAUNCHES - 1} interleaved launches after a warm-up; repaints, "
          f"bare updates and drawing interleaved, averaged over "
          f"{int(figures.get('repaint_rounds', 0))} rounds)")


def module_size():
    module_layout.report(wineharness.BUILD / "VoVavizo.dll")


BENCHES = [export_cost, in_process_cost, skin_cost, first_window, module_size]


def main():
    chosen = [bench for bench in BENCHES if len(sys.argv) < 2 or bench.__name__ in sys.argv[1:]]
    if not chosen:
        raise SystemExit(f"no such benchmark; choose from {', '.join(b.__name__ for b in BENCHES)}")
    # The window figures need a display; the others do not mind one.
    with wineharness.session():
        for bench in chosen:
            bench()
    return 0


if __name__ == "__main__":
    sys.exit(main())
