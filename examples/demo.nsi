; A small setup program using the module: it reports what the module's exports answer.
Unicode true
!addplugindir /x86-unicode "${PLUGIN_DIR}"
!include LogicLib.nsh

Name "Vantri输入法 demo"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
SilentInstall silent

Var Report

!macro Line text
  FileWriteUTF16LE $Report "${text}$\r$\n"
!macroend

!macro ShowCompare first second
  VoVavizo::CompareVersion "${first}" "${second}"
  Pop $0
  !insertmacro Line "CompareVersion ${first} ${second} -> $0"
!macroend

Section
  FileOpen $Report "$EXEDIR\demo-report.txt" w
  FileWriteWord $Report 0xFEFF
  VoVavizo::Init
  !insertmacro Line "VoVavizo loaded by the engine; frame recorded by Init"
  !insertmacro ShowCompare "3.1.0.1024" "3.1.0.1100"
  !insertmacro ShowCompare "3.1.0.1100" "3.1.0.1024"
  !insertmacro ShowCompare "3.1.0.1024" "3.1.0.1024"
  !insertmacro ShowCompare "3.1.0" "3.1.0.1"
  System::Call "VoVavizo::PushInt(i 2026)"
  Pop $0
  !insertmacro Line "PushInt 2026 -> $0"
  VoVavizo::OutPutMyString "$EXEDIR" "demo"
  !insertmacro Line "OutPutMyString wrote: nsis path:$EXEDIR-demo"
  FileClose $Report
SectionEnd
