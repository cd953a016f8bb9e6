#!/usr/bin/env python3
"""Builds examples/demo.nsi against the built module, runs it under Wine and prints its report."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tools"))
import nsisharness  # noqa: E402
import wineharness  # noqa: E402


def main():
    folder = nsisharness.fresh_folder("demo")
    exe = nsisharness.build(pathlib.Path(__file__).with_name("demo.nsi"), folder / "vantrime_demo_setup.exe")
    with wineharness.session():
        code = nsisharness.run(exe, timeout=120)
    report = folder / "demo-report.txt"
    if code != 0 or not report.exists():
        print(f"the demo setup program failed (exit code {code}); log: {exe.with_suffix('.log')}")
        return 1
    print(f"demo setup program: {exe}")
    print(report.read_bytes().decode("utf-16"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
