; The module's message box over a window built from the install window's layout, opened through
; the test-only probe plug-in (the install window itself is not there yet). It writes how the box
; ended to message-box-result.txt.
Unicode true
!addplugindir /x86-unicode "${BUILD}/nsis-probe"
Name "Vantri输入法 demo"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
SilentInstall silent

Section
  msgbox_probe::ShowOverSkin 0 0 "已安装Vantri输入法，是否重新安装？"
  Pop $0
  FileOpen $1 "$EXEDIR\message-box-result.txt" w
  FileWrite $1 "$0"
  FileClose $1
SectionEnd
