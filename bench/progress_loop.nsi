; The progress benchmark's installer: the module's install window, and in its install function
; (OnSetup, on the window's worker) loops of 10,000 steps side by side, round after round:
;   SetProgress every step           against the same loop calling a no-op export (the test-only
;                                    bench_probe::Discard), both in OnSetup's own body and in a
;                                    function it calls
;   with the window as progress      the same loops run again through the engine with no
;   window                           progress window (bench_probe::RunWithoutProgressWindow):
;                                    what the engine's messages to the window cost the worker
;                                    (it sends them for OnSetup's own instructions, not for
;                                    those of the functions OnSetup calls)
; Each timing is written to times.txt as "name start end" in performance-counter ticks, after
; "frequency F"; "done" ends the file. The benchmark clicks the install button to start.
Unicode true
!include "LogicLib.nsh"
Name "ProgressBench"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
SilentInstall silent
!addplugindir /x86-unicode "${PLUGIN_DIR}"
!addplugindir /x86-unicode "${BUILD}/bench-plugins"

!ifndef STEPS
!define STEPS 10000
!endif
!ifndef ROUNDS
!define ROUNDS 4
!endif

Var Times
Var Round

!macro Ticks var
  System::Call "kernel32::QueryPerformanceCounter(*l .s)"
  Pop ${var}
!macroend

!macro Record name
  FileWrite $Times "${name} $R8 $R9$\r$\n"
!macroend

; One loop of STEPS steps, each calling `call` with the step's percentage.
!macro Steps call
  StrCpy $R0 0
  ${Do}
    IntOp $R0 $R0 + 1
    IntOp $R1 $R0 / 100
    ${call} $R1
  ${LoopUntil} $R0 >= ${STEPS}
!macroend

!macro TimeCall name function
  !insertmacro Ticks $R8
  Call ${function}
  !insertmacro Ticks $R9
  !insertmacro Record "${name}"
!macroend

!macro TimeWithoutWindow name function
  GetFunctionAddress $R2 ${function}
  !insertmacro Ticks $R8
  bench_probe::RunWithoutProgressWindow $R2
  !insertmacro Ticks $R9
  !insertmacro Record "${name}"
!macroend

Function SetProgressSteps
  !insertmacro Steps "VoVavizo::SetProgress"
FunctionEnd

Function DiscardSteps
  !insertmacro Steps "bench_probe::Discard"
FunctionEnd

Function Setup
  FileOpen $Times "$EXEDIR\times.txt" w
  System::Call "kernel32::QueryPerformanceFrequency(*l .s)"
  Pop $R8
  FileWrite $Times "frequency $R8$\r$\n"
  ; Round 0 warms the engine's plug-in files and the window's kept pictures; it is not counted.
  StrCpy $Round 0
  ${Do}
    !insertmacro Ticks $R8
    !insertmacro Steps "VoVavizo::SetProgress"
    !insertmacro Ticks $R9
    !insertmacro Record "body-setprogress-$Round"
    !insertmacro Ticks $R8
    !insertmacro Steps "bench_probe::Discard"
    !insertmacro Ticks $R9
    !insertmacro Record "body-discard-$Round"
    !insertmacro TimeCall "called-setprogress-$Round" SetProgressSteps
    !insertmacro TimeCall "called-discard-$Round" DiscardSteps
    !insertmacro TimeWithoutWindow "nowindow-setprogress-$Round" SetProgressSteps
    !insertmacro TimeWithoutWindow "nowindow-discard-$Round" DiscardSteps
    IntOp $Round $Round + 1
  ${LoopUntil} $Round > ${ROUNDS}
  FileWrite $Times "done$\r$\n"
  FileClose $Times
  VoVavizo::InstallFinish "1" "2" "3" "4" "5"
FunctionEnd

Section
  VoVavizo::Init
  GetFunctionAddress $0 Setup
  VoVavizo::OnSetup $0
  VoVavizo::ShowInstall "2.0.0.1"
SectionEnd
