; The install-window case in a setup program that declares itself DPI-aware, as a setup program
; for large screens does: the system then tells it the display's real DPI, and the module's
; windows are drawn at that scale. The hook (install_window_dpi.py) runs it on a 200 % screen.
ManifestDPIAware true
!include "${ROOT}/tests/nsis/install_window.nsi"
