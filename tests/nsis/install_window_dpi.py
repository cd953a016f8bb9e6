"""The install window of a DPI-aware installer on a 200 % screen (192 DPI), clicked through with
real X input at the scaled positions.

The installer is install_window.nsi with ManifestDPIAware; the scenarios and their checks are
those of install_window.py, with the window found at twice its layout size and every point
doubled: the one-click install from the start page to the finished page and 安装完成, a path
typed into the text entry over the scaled edit, and a rejected path with its message box over
the window. It runs in the Wine harness's DPI prefix, whose LogPixels is set to 192 for the run
only.
"""
import importlib.util
import pathlib

import wineharness

HERE = pathlib.Path(__file__).resolve().parent
DPI = 192
SCALE = DPI / 96


def _install_window_case():
    source = importlib.util.spec_from_file_location("nsis_install_window_scaled",
                                                    HERE / "install_window.py")
    module = importlib.util.module_from_spec(source)
    source.loader.exec_module(module)
    return module


def run(case):
    window = _install_window_case()
    case.build()
    with wineharness.display_dpi(DPI):
        for scenario in (window.one_click, window.custom_path,
                         window.rejected_path_and_start_page_keys):
            scenario(case, SCALE)
