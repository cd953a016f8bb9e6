; The uninstall window through the real engine. The installer, run silently, lays down a small
; product folder and writes a real uninstaller; the uninstaller's section shows the window and
; registers the uninstall function the window's worker runs. The hook (uninstall_window.py)
; drives the window with real X input and reads the lines written here. Which run it is comes
; on the uninstaller's command line as /run=NAME:
;   full     the worker removes the product and finishes; the hook ends the farewell page
;   close    the hook closes the window on page 1; the worker goes on and finishes
; Either way the worker, once started, waits for the hook's go-on.flag, so the hook can act on
; the uninstalling page while it is up.
; The script leaves the machine's product key as it found it (absent).
!include "check.nsh"
!include "FileFunc.nsh"
Name "uninstall_window"
OutFile "${OUT_FILE}"
RequestExecutionLevel admin
SilentInstall silent
SilentUnInstall silent

!define PRODUCT "Software\Morvane\Vantrime"
!define VENDOR "Software\Morvane"
; How long the worker waits for the hook (100 ms steps).
!define WAIT_STEPS 300

Var Run

Section
  CreateDirectory "$EXEDIR\product"
  FileOpen $0 "$EXEDIR\product\vantrime.ime" w
  FileWrite $0 "ime"
  FileClose $0
  WriteUninstaller "$EXEDIR\uninst.exe"
SectionEnd

; $R1: "1" once FILE exists, "0" when the wait ran out
!macro WaitForFile file
  StrCpy $R1 "0"
  StrCpy $R2 0
  ${Do}
    ${If} ${FileExists} "${file}"
      StrCpy $R1 "1"
      ${Break}
    ${EndIf}
    Sleep 100
    IntOp $R2 $R2 + 1
  ${LoopUntil} $R2 >= ${WAIT_STEPS}
!macroend

Function un.Uninstall
  !insertmacro _ResultLine "worker started"
  VoVavizo::GetCheckValue 3000
  Pop $0
  !insertmacro _ResultLine "delete personal $0"
  !insertmacro WaitForFile "$EXEDIR\go-on.flag"
  ${CheckEq} "the hook let the worker go on" $R1 "1"
  VoVavizo::SetUninstProgress 27
  Sleep 200
  Delete "$EXEDIR\product\vantrime.ime"
  RMDir "$EXEDIR\product"
  VoVavizo::SetUninstProgress 100
  Push "sentinel"
  VoVavizo::UninstallFinish "0" "" "vantrime"
  ${CheckSentinel} "UninstallFinish"
  ${If} $Run == "close"
    ; The window is gone: the answer that keeps the personal data.
    VoVavizo::GetCheckValue 3000
    Pop $0
    ${CheckEq} "GetCheckValue 3000 without the window" $0 "0"
  ${EndIf}
  !insertmacro _ResultLine "worker finished"
FunctionEnd

Section "Uninstall"
  ${StartResults}
  ${un.GetParameters} $R0
  ${un.GetOptions} $R0 "/run=" $Run
  VoVavizo::Init
  GetFunctionAddress $0 un.Uninstall
  VoVavizo::OnUninstall $0
  Push "sentinel"
  VoVavizo::ShowUnInstall
  !insertmacro _ResultLine "window run ended"
  ${CheckSentinel} "ShowUnInstall"
  ${If} ${FileExists} "$EXEDIR\product\vantrime.ime"
    !insertmacro _ResultLine "product still there"
  ${EndIf}
  VoVavizo::NeedReboot
  Pop $0
  !insertmacro _ResultLine "NeedReboot $0"
  SetRegView 64
  DeleteRegKey HKLM "${PRODUCT}"
  DeleteRegKey /ifempty HKLM "${VENDOR}"
  ${Done}
SectionEnd
