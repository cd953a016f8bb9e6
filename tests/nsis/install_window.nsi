; The install window through the real engine: hooks registered with GetFunctionAddress, the
; window opened by ShowInstall, driven by the hook (install_window.py) with real X input. The
; script functions run on the window's worker; they check what the window tells them, report
; progress both ways (SetProgress and a posted 2026), make the uninstall link and finish.
;
; Which run this is comes from the command line, /run=NAME:
;   oneclick   the one-click install          custom      a typed path
;   hold       the setup function waits for release.txt (the installing page stays up)
;   start      no install at all: the start page only
; The path GetInstDir must answer is the first line of want-path.txt (a command-line option
; would be quoted for its spaces). The hook follows what happens through events.txt (one
; ASCII line per event, the file closed after each).
!include "check.nsh"
!include "FileFunc.nsh"
Name "install_window"
OutFile "${OUT_FILE}"
RequestExecutionLevel admin
SilentInstall silent

Var Run
Var WantPath
Var Window

!macro Event text
  FileOpen $R7 "$EXEDIR\events.txt" a
  FileSeek $R7 0 END
  FileWrite $R7 "${text}$\r$\n"
  FileClose $R7
!macroend
!define Event "!insertmacro Event"

Function .onInit
  ${GetParameters} $0
  ${GetOptions} $0 "/run=" $Run
  StrCpy $WantPath ""
  FileOpen $1 "$EXEDIR\want-path.txt" r
  ${IfNot} ${Errors}
    FileRead $1 $WantPath
    FileClose $1
  ${EndIf}
FunctionEnd

Function Setup
  ${Event} "setup"
  VoVavizo::GetCallbackWnd
  Pop $Window
  ${If} $Window == "0"
    !insertmacro _ResultLine "FAIL GetCallbackWnd on the worker: 0"
  ${Else}
    !insertmacro _ResultLine "ok GetCallbackWnd on the worker"
  ${EndIf}
  VoVavizo::GetCallbackMsg
  Pop $0
  ${CheckEq} "GetCallbackMsg" $0 "2026"
  VoVavizo::GetInstDir
  Pop $0
  ${CheckEq} "GetInstDir" $0 $WantPath
  VoVavizo::GetCheckValue 2003
  Pop $0
  ${CheckEq} "GetCheckValue 2003" $0 "1"

  ; A few files into the chosen folder, the progress reported both ways.
  SetOutPath "$WantPath\2.0.0.1"
  FileOpen $1 "$WantPath\2.0.0.1\Uninstall.exe" w
  FileWrite $1 "not a program"
  FileClose $1
  VoVavizo::SetProgress 40
  System::Call "user32::PostMessageW(p $Window, i 2026, p 3, p 4)"
  VoVavizo::CreateStartMenuLink
  ${Event} "progress"

  ${If} $Run == "hold"
    ${Event} "holding"
    StrCpy $R6 0
    ${Do}
      IfFileExists "$EXEDIR\release.txt" released
      Sleep 100
      IntOp $R6 $R6 + 1
    ${LoopUntil} $R6 >= 600
    released:
  ${EndIf}
FunctionEnd

Function SetupPost
  VoVavizo::SetProgress 100
  ; It takes up to five arguments whatever lies below them: scripts give it five.
  VoVavizo::InstallFinish "1" "2" "3" "4" "5"
  ${Event} "finished"
FunctionEnd

Section
  ${StartResults}
  SetShellVarContext all
  VoVavizo::Init
  GetFunctionAddress $0 Setup
  VoVavizo::OnSetup $0
  GetFunctionAddress $0 SetupPost
  VoVavizo::OnSetupPost $0
  VoVavizo::GetCallbackWnd
  Pop $0
  ${CheckEq} "GetCallbackWnd before the window" $0 "0"
  ${Note} "startmenu $SMPROGRAMS"

  Push "sentinel"
  ${Event} "show"
  VoVavizo::ShowInstall "2.0.0.1"
  ${Event} "returned"
  ${CheckSentinel} "ShowInstall took its argument"
  VoVavizo::GetCallbackWnd
  Pop $0
  ${CheckEq} "GetCallbackWnd after the window" $0 "0"
  ${Done}
SectionEnd
