; The module's message box through the real engine, over the installer's own window, opened by
; the test-only probe plug-in from a page of the installer. The hook (message_box.py) drives each
; box with real X input and reads the results written here: "result <box> <value>", then "done".
; Which boxes a run shows is given on the command line as /run=NAME (see the hook's table).
!include "check.nsh"
!include "FileFunc.nsh"
!addplugindir /x86-unicode "${BUILD}/nsis-probe"
Name "message_box"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
InstallDir "$TEMP\vovavizo-message-box"

Page custom Boxes
Page instfiles

Var Box

; mode okQuits: one box, its result written as soon as it has ended.
!macro ShowBox mode okQuits
  IntOp $Box $Box + 1
  msgbox_probe::Show ${mode} ${okQuits} "第 $Box 个消息框"
  Pop $0
  !insertmacro _ResultLine "result $Box $0"
!macroend

Function Boxes
  ${StartResults}
  StrCpy $Box 0
  ${GetParameters} $1
  ${GetOptions} $1 "/run=" $2
  ${If} $2 == "sequence"
    !insertmacro ShowBox 0 0
    !insertmacro ShowBox 1 0
    !insertmacro ShowBox 0 1
    !insertmacro ShowBox 1 0
    !insertmacro ShowBox 0 0
  ${ElseIf} $2 == "okquits"
    !insertmacro ShowBox 0 1
  ${ElseIf} $2 == "close"
    !insertmacro ShowBox 0 0
  ${ElseIf} $2 == "closeonly"
    !insertmacro ShowBox 1 0
  ${EndIf}
  ${Done}
FunctionEnd

Section
SectionEnd
