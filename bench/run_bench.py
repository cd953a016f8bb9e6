#!/usr/bin/env python3
"""Benchmarks measured side by side in one run (the machine is shared; only ratios are stable).

  export cost: VoVavizo::CompareVersion against ${VersionCompare} (WordFunc.nsh), same inputs
  skin cost: the install window's first frame against raw inflate + PNG decode
  module size: VoVavizo.dll on disk
Further benchmarks register themselves in BENCHES.
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tools"))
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


def module_size():
    dll = wineharness.BUILD / "VoVavizo.dll"
    print(f"VoVavizo.dll               {dll.stat().st_size / 1024:8.1f} KiB")


BENCHES = [export_cost, in_process_cost, skin_cost, module_size]


def main():
    with wineharness.session(need_display=False):
        for bench in BENCHES:
            bench()
    return 0


if __name__ == "__main__":
    sys.exit(main())
