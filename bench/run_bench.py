#!/usr/bin/env python3
"""Benchmarks measured side by side in one run (the machine is shared; only ratios are stable).

  export cost: VoVavizo::CompareVersion against ${VersionCompare} (WordFunc.nsh), same inputs
  skin cost: the install window's first frame against raw inflate + PNG decode
  first window: a stock Modern UI 2 installer and our install window's layout, launched in
    turn, each from launch to the window that stays on the screen; the bare process start; and
    in-process, our layout from Create to its first layered update, a full repaint and a
    progress-bar-only repaint against one bare layered update of the ready frame
  installer launch: a real installer to its install window with its picture, interleaved with
    the stock MUI2 first page and the floor (the same installer showing one layered window of
    one colour, bench/plugins/floor_window.cpp)
  progress cost: 10,000-step install functions calling SetProgress against a no-op export, and
    with the install window as the engine's progress window against none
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


def _launch_until_it_stays(program, args, title, log, timeout=30, check=None):
    """Starts the program and watches the X screen until a visible window of that title has
    stood alone for STAY_S, then runs `check(program, launch)` on it if given; the program (its
    process group, which this function started) is then ended."""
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
                    launch = Launch(seen, windows[-1])
                    if check is not None:
                        check(program, launch)
                    return launch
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


INSTALL_TITLE = "安装程序"
# A point of the install window's background that no control covers on its start page, and the
# one-click install button (btnInstallNow 185,246 150x42), in window coordinates.
BACKGROUND_POINT = (260, 195)
INSTALL_NOW_POINT = (260, 267)
FLOOR_COLOUR = (0x2F, 0x6F, 0xD0)


def _pixel(command, point, env=None):
    """The colour at a point of what an ImageMagick command reads first, as (r, g, b)."""
    out = subprocess.run([*command, "-crop", f"1x1+{point[0]}+{point[1]}", "-depth", "8",
                          "txt:-"], capture_output=True, text=True, env=env, timeout=30).stdout
    line = out.splitlines()[-1]
    rgb = line[line.index("#") + 1:][:6]
    return tuple(int(rgb[i:i + 2], 16) for i in (0, 2, 4))


def _window_pixel(window, point):
    env = {**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]}
    return _pixel(["import", "-window", window], point, env)


def _showing(point, colour):
    """A check of a launch: the window that stays shows `colour` at `point` (a window mapped
    before it was drawn would not)."""
    def check(program, launch):
        shown = _window_pixel(launch.stays, point)
        if max(abs(a - b) for a, b in zip(shown, colour)) > 2:
            raise SystemExit(f"{program}: the window that stays shows {shown} at {point}, not "
                             f"its picture's {colour}")
    return check


def installer_launch():
    """A real installer to its install window with its picture, against the stock MUI2 first
    page and against the same installer showing only one layered window of one colour."""
    folder = nsisharness.fresh_folder("bench-installer-launch")
    ours = nsisharness.build(HERE / "launch_install.nsi", folder / "ours.exe")
    floor = nsisharness.build(HERE / "launch_install.nsi", folder / "floor.exe", {"FLOOR": 1})
    mui2 = nsisharness.build(HERE / "mui2_first_page.nsi", folder / "mui2.exe")
    # The start page as the skin viewer draws it from the module's package.
    picture = _pixel(["convert", str(wineharness.ROOT / "docs" / "windows" / "install_start.png")],
                     BACKGROUND_POINT)
    log = folder / "launch.log"
    launches = _interleaved([
        ("ours", lambda: _launch_until_it_stays(ours, [], INSTALL_TITLE, log,
                                                check=_showing(BACKGROUND_POINT, picture))),
        ("mui2", lambda: _launch_until_it_stays(mui2, [], MUI2_TITLE, log)),
        ("floor", lambda: _launch_until_it_stays(floor, [], INSTALL_TITLE, log,
                                                 check=_showing(BACKGROUND_POINT, FLOOR_COLOUR))),
    ])
    median = {label: statistics.median(l.stays_s for l in runs) for label, runs in launches.items()}
    windows = {label: max(l.windows for l in runs) for label, runs in launches.items()}
    print(f"our installer, launch to its install window with its picture {median['ours'] * 1e3:8.1f} ms"
          f" ({windows['ours']} X window(s) at most)")
    print(f"stock MUI2 installer, launch to its first page              {median['mui2'] * 1e3:8.1f} ms")
    print(f"floor: same installer, one layered window of one colour     {median['floor'] * 1e3:8.1f} ms")
    print(f"ratio ours / MUI2 first page                                {median['ours'] / median['mui2']:8.3f} x")
    print(f"ratio ours / floor                                          {median['ours'] / median['floor']:8.3f} x")
    print(f"  (medians of {WINDOW_LAUNCHES - 1} launches each after a warm-up, interleaved "
          f"ours, MUI2, floor; each to the first sight of the X window that stays)")


def _wait_for_file_line(path, line, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if path.exists() and line in path.read_text(errors="replace").split():
            return True
        time.sleep(0.2)
    return False


def progress_cost():
    """10,000-step install functions: SetProgress every step against a no-op export, and the
    engine's messages to the progress window against none, timed inside the installer."""
    folder = nsisharness.fresh_folder("bench-progress")
    exe = nsisharness.build(HERE / "progress_loop.nsi", folder / "progress.exe")
    env = {**wineharness.base_env(), "DISPLAY": os.environ["DISPLAY"]}
    times = folder / "times.txt"
    with open(folder / "progress.log", "wb") as out:
        proc = subprocess.Popen(["wine", str(exe)], env=env, stdout=out, stderr=out,
                                stdin=subprocess.DEVNULL, start_new_session=True,
                                cwd=str(folder))
        try:
            deadline = time.monotonic() + 30
            while not _visible_windows(INSTALL_TITLE):
                if time.monotonic() > deadline or proc.poll() is not None:
                    raise SystemExit("the progress installer showed no install window")
                time.sleep(0.1)
            time.sleep(STAY_S)
            window = _visible_windows(INSTALL_TITLE)[-1]
            subprocess.run(["xdotool", "mousemove", "--window", window, str(INSTALL_NOW_POINT[0]),
                            str(INSTALL_NOW_POINT[1]), "click", "1"], env=env, timeout=10)
            if not _wait_for_file_line(times, "done", 600):
                raise SystemExit(f"the progress loops did not finish; see {times}")
        finally:
            if proc.poll() is None:
                os.killpg(proc.pid, 9)
            proc.wait()
    values = {}
    frequency = None
    for line in times.read_text().splitlines():
        parts = line.split()
        if parts[0] == "frequency":
            frequency = int(parts[1])
        elif len(parts) == 3:
            values[parts[0]] = (int(parts[2]) - int(parts[1])) / frequency
    def per_step(kind):
        runs = [v for k, v in values.items() if k.startswith(kind + "-") and not k.endswith("-0")]
        return statistics.median(runs) / 10000 * 1e6, len(runs)
    figures = {kind: per_step(kind) for kind in ("body-setprogress", "body-discard",
                                                 "called-setprogress", "called-discard",
                                                 "nowindow-setprogress", "nowindow-discard")}
    rounds = figures["body-setprogress"][1]
    for kind, (us, _) in figures.items():
        print(f"{kind:60s} {us:8.2f} us/step")
    print(f"ratio SetProgress / no-op, in OnSetup's body                 "
          f"{figures['body-setprogress'][0] / figures['body-discard'][0]:8.3f} x")
    print(f"ratio SetProgress / no-op, in a function it calls            "
          f"{figures['called-setprogress'][0] / figures['called-discard'][0]:8.3f} x")
    # The engine sends its progress-bar messages for the instructions of the function it was
    # given with the window, not for those of the functions that one calls.
    print(f"ratio OnSetup's own loop with the window / none, no-op       "
          f"{figures['body-discard'][0] / figures['nowindow-discard'][0]:8.2f} x")
    print(f"ratio OnSetup's own loop with the window / none, SetProgress "
          f"{figures['body-setprogress'][0] / figures['nowindow-setprogress'][0]:8.2f} x")
    print(f"ratio a called function's loop / none, no-op                 "
          f"{figures['called-discard'][0] / figures['nowindow-discard'][0]:8.2f} x")
    print(f"  (10,000 steps a loop; medians of {rounds} rounds after a warm-up round, the loops "
          f"interleaved within each round, timed in the installer)")


def module_size():
    module_layout.report(wineharness.BUILD / "VoVavizo.dll")


BENCHES = [export_cost, in_process_cost, skin_cost, first_window, installer_launch, progress_cost,
           module_size]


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
