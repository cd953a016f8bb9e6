; The message-box case in a setup program that declares itself DPI-aware, as a setup program for
; large screens does: the system then tells it the display's real DPI, and the module's box is
; drawn at that scale. The hook (message_box_dpi.py) runs it on a 200 % screen.
ManifestDPIAware true
!include "${ROOT}/tests/nsis/message_box.nsi"
