; CompareVersion through the plug-in against ${VersionCompare} from WordFunc.nsh, on the same
; inputs, in one run. An empty loop is timed too so the script's own loop cost can be taken off.
Unicode true
!addplugindir /x86-unicode "${PLUGIN_DIR}"
!include WordFunc.nsh
Name "bench"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
SilentInstall silent

!ifndef CALLS
  !define CALLS 5000
!endif

Var Out

!macro Now var
  System::Call "kernel32::QueryPerformanceCounter(*l .s)"
  Pop ${var}
!macroend

Section
  VoVavizo::Init
  System::Call "kernel32::QueryPerformanceFrequency(*l .s)"
  Pop $9
  FileOpen $Out "$EXEDIR\bench.txt" w

  !insertmacro Now $1
  StrCpy $0 0
  empty_loop:
    IntOp $0 $0 + 1
    IntCmp $0 ${CALLS} 0 empty_loop
  !insertmacro Now $2
  System::Int64Op $2 - $1
  Pop $3
  FileWrite $Out "empty $3$\r$\n"

  !insertmacro Now $1
  StrCpy $0 0
  plugin_loop:
    VoVavizo::CompareVersion "3.1.0.1024" "3.1.0.1100"
    Pop $R0
    IntOp $0 $0 + 1
    IntCmp $0 ${CALLS} 0 plugin_loop
  !insertmacro Now $2
  System::Int64Op $2 - $1
  Pop $3
  FileWrite $Out "plugin $3 $R0$\r$\n"

  ; The same export through CallInstDLL on the already extracted module: what a call costs
  ; without the engine's per-call check that the plug-in file is in place.
  !insertmacro Now $1
  StrCpy $0 0
  direct_loop:
    Push "3.1.0.1100"
    Push "3.1.0.1024"
    CallInstDLL "$PLUGINSDIR\VoVavizo.dll" CompareVersion
    Pop $R2
    IntOp $0 $0 + 1
    IntCmp $0 ${CALLS} 0 direct_loop
  !insertmacro Now $2
  System::Int64Op $2 - $1
  Pop $3
  FileWrite $Out "direct $3 $R2$\r$\n"

  !insertmacro Now $1
  StrCpy $0 0
  macro_loop:
    ${VersionCompare} "3.1.0.1024" "3.1.0.1100" $R1
    IntOp $0 $0 + 1
    IntCmp $0 ${CALLS} 0 macro_loop
  !insertmacro Now $2
  System::Int64Op $2 - $1
  Pop $3
  FileWrite $Out "macro $3 $R1$\r$\n"
  FileWrite $Out "frequency $9$\r$\n"
  FileClose $Out
SectionEnd
