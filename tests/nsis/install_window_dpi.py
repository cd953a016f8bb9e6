"""The install window of a DPI-aware installer on a 200 % screen (192 DPI), clicked through with
real X input at the scaled positions.

The installer is install_window.nsi with ManifestDPIAware; the scenarios and their checks are
those of install_window.py, with the window found at twice its layout size and every point
doubled: the one-click install from the start page to the finished page and 安装完成, a path
typed into the text entry over the scaled edit, and a rejected path with its message box over
the window. It runs in the Wine harness's DPI prefix, whose LogPixels is set to 192 for the run
only.
"""
import nsisharness
import wineharness

DPI = 192
SCALE = DPI / 96


def run(case):
    window = nsisharness.case_hook("install_window")
    case.build()
    with wineharness.display_dpi(DPI):
        for scenario in (window.one_click, window.custom_path,
                         window.rejected_path_and_start_page_keys):
            scenario(case, SCALE)
