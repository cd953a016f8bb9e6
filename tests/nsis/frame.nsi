; The frame and CompareVersion through the real engine.
!include "check.nsh"
Name "frame"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
SilentInstall silent

!macro VersionCase first second want
  VoVavizo::CompareVersion "${first}" "${second}"
  Pop $0
  ${CheckEq} "CompareVersion ${first} ${second}" $0 "${want}"
  ${CheckSentinel} "CompareVersion ${first} ${second}"
  Push "sentinel"
!macroend

Section
  ${StartResults}
  Push "sentinel"
  VoVavizo::Init
  ${CheckSentinel} "Init"
  Push "sentinel"
  !insertmacro VersionCase "1.0.0.5" "1.0.1.0" "1"
  !insertmacro VersionCase "1.0.1.0" "1.0.1.0" "0"
  !insertmacro VersionCase "2.0.0.0" "1.9.9.9" "0"
  !insertmacro VersionCase "1.0.0.9" "1.0.0.10" "1"
  !insertmacro VersionCase "1.0.0.09" "1.0.0.9" "0"
  !insertmacro VersionCase "1.0.0" "9.9.9.9" "1"
  !insertmacro VersionCase "1.0.0.0" "1.0.0" "0"
  !insertmacro VersionCase "1.0.0.0.0" "1.0" "1"
  !insertmacro VersionCase "1..0.0.7" "1.0.0.8" "1"
  !insertmacro VersionCase ".1.0.0.7." "1.0.0.7" "0"
  !insertmacro VersionCase "1.0.0.x" "1.0.0.0" "0"
  !insertmacro VersionCase "1.0.0.3rc" "1.0.0.4" "1"
  !insertmacro VersionCase "1.0.0.-1" "1.0.0.0" "1"
  !insertmacro VersionCase "1.0.0.99999999999" "1.0.0.2147483647" "0"
  !insertmacro VersionCase "" "1.0.0.0" "1"
  Pop $R9

  ; SetRTL by its decorated symbol takes one number and leaves the rest.
  Push "sentinel"
  Push "1"
  VoVavizo::?SetRTL@@YAXPAUHWND__@@HPA_WPAPAU_stack_t@@PAUextra_parameters@@@Z
  ${CheckSentinel} "SetRTL"

  ; OutPutMyString takes its two strings and leaves nothing.
  Push "sentinel"
  VoVavizo::OutPutMyString "a" "b"
  ${CheckSentinel} "OutPutMyString"

  ; The native primitives, reached through the engine's System plug-in.
  System::Call "VoVavizo::PushInt(i -5)"
  Pop $0
  ${CheckEq} "PushInt" $0 "-5"
  Push "0x1A"
  System::Call "VoVavizo::PopInt() i .r1"
  ${CheckEq} "PopInt" $1 "26"
  ${Done}
SectionEnd
