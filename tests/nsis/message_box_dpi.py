"""The module's message box in a DPI-aware installer on a 200 % screen (192 DPI), driven with real
X input at the scaled positions.

The installer is message_box.nsi with ManifestDPIAware; the runs and their checks are those of
message_box.py (one X window showing its picture from the start, a drag by the title strip, no
drag from the close button, the results of 确认, 取消, close and Escape), with the box found at
twice its layout size and every point doubled. It runs in the Wine harness's DPI prefix, whose
LogPixels is set to 192 for the run only.
"""
import nsisharness
import wineharness

DPI = 192
SCALE = DPI / 96
# The runs of message_box.py that cover every way a box ends and the drag.
RUN_NAMES = ("sequence", "closeonly")


def run(case):
    boxes = nsisharness.case_hook("message_box")
    case.build()
    with wineharness.display_dpi(DPI):
        for name in RUN_NAMES:
            steps, loop_ends = boxes.RUNS[name]
            boxes.run_installer(case, name, steps, loop_ends, scale=SCALE)
