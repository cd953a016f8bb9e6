; KillProc through the real engine: the name to end comes from the command line (/name=...),
; and the installer then names itself, which must not end it. processes.py starts the
; processes and judges how they ended.
!include "check.nsh"
!include "FileFunc.nsh"
Name "processes"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
SilentInstall silent

Section
  ${StartResults}
  Push "sentinel"
  VoVavizo::Init
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/name=" $R1
  ${IfNot} ${Errors}
    VoVavizo::KillProc "$R1"
    ${CheckSentinel} "KillProc $R1"
    Push "sentinel"
  ${EndIf}
  VoVavizo::KillProc "$EXEFILE"
  ${CheckSentinel} "KillProc own name"
  ${Done}
SectionEnd
