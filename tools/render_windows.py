#!/usr/bin/env python3
"""Renders the three windows from the built module's own skin package into docs/windows/ with the
skin viewer (build/win/skin_viewer.exe), one image per page the windows show.

  python3 tools/render_windows.py [--raw] [OUTPUT_FOLDER]

--raw also writes each frame's premultiplied pixels (NAME.raw), for exact before/after
comparisons of a drawing change: `cmp` the files of two runs.
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import wineharness  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent


def wine_path(path):
    return "Z:" + str(pathlib.Path(path).resolve()).replace("/", "\\")


# The control states each window's code sets for the page (the viewer applies them in order).
PAGES = {
    "install_start.png": ("InputSettingInst.xml", [
        "--attr", "btnCustom:bkimage=btnCustomDown.png"]),
    "install_custom.png": ("InputSettingInst.xml", [
        "--attr", "btnCustom:bkimage=btnCustomUp.png", "--text", "btnInstallNow=立即安装",
        "--text", "btnCustomShow=收起", "--show", "lbInstPath", "--show", "comSelectPath",
        "--show", "edtSetInstallPath", "--text", r"edtSetInstallPath=C:\Program Files (x86)\vantrime",
        "--show", "btnLicense", "--show", "lbInstallNote", "--hide", "ckSetDefaultInput"]),
    "install_progress.png": ("InputSettingInst.xml", [
        "--hide", "pageStart", "--show", "pageInstallOn", "--progress", "prgInstall=45",
        "--text", "lbProgInstallStep=45%"]),
    "install_finished.png": ("InputSettingInst.xml", [
        "--hide", "lbBk", "--hide", "lbImage", "--hide", "btnInstallNow", "--hide", "ckSetDefaultInput",
        "--hide", "btnCustom", "--hide", "btnCustomShow", "--show", "lbFinishBk",
        "--show", "btnInstallFinish"]),
    "message_box.png": ("ComboxInputSettingInst.xml", [
        "--hide", "btnOnlyOk", "--text", "lbTipInfo=您确认要退出Vantri输入法安装程序？",
        "--pos", "lbTipLogo=49,60,84,95", "--pos", "lbTipInfo=84,70,334,84"]),
    "uninstall_reasons.png": ("InputSettingUninst.xml", []),
    "uninstall_progress.png": ("InputSettingUninst.xml", [
        "--hide", "lbImageText", "--hide", "WordDisappear", "--hide", "Conflict", "--hide", "Slow",
        "--hide", "NotFriendly", "--hide", "WordWrong", "--hide", "otherReason", "--hide", "reasonEdit",
        "--hide", "ckDeletePersonalConfig", "--hide", "btnUninstall", "--hide", "btnUseContinue",
        "--show", "lbInstallOn", "--show", "prgInstall", "--pos", "lbImage=41,7,406,271",
        "--attr", "lbImage:bkimage=lb_cry.png", "--progress", "prgInstall=27",
        "--attr", "prgInstall:foreimage=file='prg_full.png' source='0,0,119,9' dest='0,0,119,9'"]),
    "uninstall_finished.png": ("InputSettingUninst.xml", [
        "--hide", "lbImageText", "--hide", "WordDisappear", "--hide", "Conflict", "--hide", "Slow",
        "--hide", "NotFriendly", "--hide", "WordWrong", "--hide", "otherReason", "--hide", "reasonEdit",
        "--hide", "ckDeletePersonalConfig", "--hide", "btnUninstall", "--hide", "btnUseContinue",
        "--show", "btnUnnstallFinish", "--pos", "lbImage=129,38,445,263",
        "--attr", "lbImage:bkimage=lb_finish.png"]),
}


def main():
    args = sys.argv[1:]
    raw = "--raw" in args
    args = [a for a in args if a != "--raw"]
    out = pathlib.Path(args[0]) if args else ROOT / "docs" / "windows"
    out.mkdir(parents=True, exist_ok=True)
    viewer = wineharness.BUILD / "skin_viewer.exe"
    module = wineharness.BUILD / "VoVavizo.dll"
    failed = 0
    with wineharness.session(need_display=False):
        for name, (layout, states) in PAGES.items():
            extra = ["--raw", wine_path(out / (name[:-len(".png")] + ".raw"))] if raw else []
            code, output = wineharness.run(viewer, ["--layout", layout, "--module", wine_path(module),
                                                    "--out", wine_path(out / name), *extra, *states],
                                           timeout=60)
            if code != 0:
                print(f"{name}: viewer exit {code}\n{output}")
                failed += 1
            else:
                print(f"{out / name}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
