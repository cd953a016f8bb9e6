#!/usr/bin/env python3
"""Renders the three windows into docs/windows/ with the skin viewer (build/win/skin_viewer.exe),
one image per page or question the windows show: a set at 100 % (96 DPI) and a set at 200 %
(192 DPI, in the folder 200/ of the output), as the windows draw themselves on such a screen.

  python3 tools/render_windows.py [OUTPUT_FOLDER]                from the built module's package
  python3 tools/render_windows.py --skin skin/ [OUTPUT_FOLDER]   from loose layouts and pictures,
                                                                 to preview a re-skin before the
                                                                 module is built with it
  python3 tools/render_windows.py [OUTPUT_FOLDER] --only install_start.png ...  just those
  python3 tools/render_windows.py --dpi DPI [OUTPUT_FOLDER]      one set at that DPI
  python3 tools/render_windows.py --raw [OUTPUT_FOLDER]          also each frame's premultiplied
                                                                 pixels (NAME.raw), for exact
                                                                 before/after comparisons of a
                                                                 drawing change: `cmp` two runs
"""
import argparse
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
    "message_box_reinstall.png": ("ComboxInputSettingInst.xml", [
        "--hide", "btnOnlyOk", "--text", "lbTipInfo=您已安装了Vantri输入法，确认安装吗？",
        "--pos", "lbTipLogo=29,60,64,95", "--pos", "lbTipInfo=64,70,334,84"]),
    "message_box_bad_path.png": ("ComboxInputSettingInst.xml", [
        "--hide", "btnOk", "--hide", "btnCancel", "--text", "lbTipInfo=您输入的路径不合法。",
        "--pos", "lbTipLogo=99,60,134,95", "--pos", "lbTipInfo=134,70,274,84"]),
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


# The second set, and the folder it goes to under the first.
DOUBLE_DPI = 192
DOUBLE_FOLDER = "200"


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--skin", type=pathlib.Path,
                        help="read layouts and pictures from this folder instead of the module")
    parser.add_argument("--only", nargs="+", choices=sorted(PAGES), metavar="IMAGE")
    parser.add_argument("--raw", action="store_true",
                        help="also write each frame's premultiplied pixels as NAME.raw")
    parser.add_argument("--dpi", type=int, help="render one set, for a screen of this DPI")
    parser.add_argument("out", nargs="?", type=pathlib.Path, default=ROOT / "docs" / "windows")
    args = parser.parse_args()
    sets = ([(args.out, args.dpi)] if args.dpi else
            [(args.out, 96), (args.out / DOUBLE_FOLDER, DOUBLE_DPI)])
    viewer = wineharness.BUILD / "skin_viewer.exe"
    source = (["--skin", wine_path(args.skin)] if args.skin else
              ["--module", wine_path(wineharness.BUILD / "VoVavizo.dll")])
    failed = 0
    with wineharness.session(need_display=False):
        for out, dpi in sets:
            out.mkdir(parents=True, exist_ok=True)
            for name in args.only or PAGES:
                layout, states = PAGES[name]
                extra = (["--raw", wine_path(out / (name[:-len(".png")] + ".raw"))]
                         if args.raw else [])
                code, output = wineharness.run(viewer, ["--layout", layout, *source,
                                                        "--dpi", str(dpi),
                                                        "--out", wine_path(out / name), *extra,
                                                        *states],
                                               timeout=60)
                if code != 0:
                    print(f"{name}: viewer exit {code}\n{output}")
                    failed += 1
                else:
                    print(f"{out / name}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
