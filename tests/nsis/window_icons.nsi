; The module's windows in a real installer, for window_icons.py to read their icons from
; outside. /window=uninstall shows the uninstall window, anything else the install window; the
; window is closed with its close button, so no script function ever runs.
!include "check.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
Name "window_icons"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
SilentInstall silent

Function .onInit
  VoVavizo::Init
FunctionEnd

Section
  ${GetParameters} $0
  ${GetOptions} $0 "/window=" $1
  ${If} $1 == "uninstall"
    VoVavizo::ShowUnInstall
  ${Else}
    VoVavizo::ShowInstall "2.0.1.1"
  ${EndIf}
SectionEnd
