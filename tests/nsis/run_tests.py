#!/usr/bin/env python3
"""The nsis test layer: real installers built by makensis call the module under Wine.

Each tests/nsis/<name>.nsi is one case. By default it is built, run once and judged by the lines
its checks wrote (see include/check.nsh). A <name>.py beside it may define
run(case) to start the installer its own way (other file names, arguments, checks from outside);
it reports problems with case.fail(text). A <name>.py without a script of that name is a case
of its own that builds whatever installers it needs (the examples, the release).

  run_tests.py [name ...]     run the named cases, or all of them
"""
import importlib.util
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
import nsisharness  # noqa: E402
import wineharness  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent


class Case:
    def __init__(self, name):
        self.name = name
        self.script = HERE / f"{name}.nsi"
        self.folder = nsisharness.fresh_folder(name)
        self.exe = self.folder / f"{name}.exe"
        self.failures = []

    def fail(self, text):
        self.failures.append(text)

    def build(self, defines=None, exe=None):
        return nsisharness.build(self.script, exe or self.exe, defines)

    def run(self, exe=None, args=(), timeout=60):
        """Runs the installer and judges its results file; returns the lines."""
        exe = pathlib.Path(exe or self.exe)
        results = exe.parent / "results.txt"
        if results.exists():
            results.unlink()
        code = nsisharness.run(exe, args, timeout=timeout)
        if code is None:
            self.fail(f"{exe.name} timed out after {timeout} s")
        lines = nsisharness.results(exe.parent)
        self.judge(lines, exe.name)
        return lines

    def judge(self, lines, label):
        for line in lines:
            if line.startswith("FAIL"):
                self.fail(f"{label}: {line}")
        if "done" not in lines:
            self.fail(f"{label}: the script did not reach its end ({len(lines)} result lines)")
        self.passed_checks = sum(1 for line in lines if line.startswith("ok "))


def run_case(name):
    case = Case(name)
    hook = HERE / f"{name}.py"
    try:
        if hook.exists():
            hook_source = importlib.util.spec_from_file_location(f"nsis_{name}", hook)
            module = importlib.util.module_from_spec(hook_source)
            hook_source.loader.exec_module(module)
            module.run(case)
        else:
            case.build()
            case.run()
    except nsisharness.HarnessError as error:
        case.fail(str(error))
    return case


def discovered():
    scripts = {p.stem for p in HERE.glob("*.nsi")}
    hooks = {p.stem for p in HERE.glob("*.py") if p.stem != "run_tests"}
    return sorted(scripts | hooks)


def main(names):
    names = names or discovered()
    failed = 0
    with wineharness.session():
        for name in names:
            start = time.monotonic()
            case = run_case(name)
            took = time.monotonic() - start
            if case.failures:
                failed += 1
                print(f"FAIL {name} ({took:.1f} s)")
                for text in case.failures:
                    print(f"    {text}")
            else:
                print(f"ok   {name} ({took:.1f} s, {getattr(case, 'passed_checks', 0)} checks)")
    print(f"nsis: {len(names) - failed} of {len(names)} cases passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
