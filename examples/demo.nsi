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

  ; Names: what the installer's own file name and command line tell the script.
  VoVavizo::GetChannelNumber "$CMDLINE" "$EXEFILE"
  Pop $0
  Pop $1
  !insertmacro Line "GetChannelNumber (this installer) -> number '$0', found $1"
  VoVavizo::GetChannelId
  Pop $0
  !insertmacro Line "GetChannelId -> $0"
  VoVavizo::GetChannelIdForName "vantrime_ch042_pk7.exe"
  Pop $0
  VoVavizo::GetPackageId "vantrime_ch042_pk7.exe"
  Pop $1
  !insertmacro Line "vantrime_ch042_pk7.exe -> channel $0, package $1"
  VoVavizo::GetPageType "vantrime-bamboo_3.exe"
  Pop $0
  !insertmacro Line "GetPageType vantrime-bamboo_3.exe -> $0"

  ; Folders the script copies into and the product's Start-menu folder.
  VoVavizo::GetSytemDir
  Pop $0
  VoVavizo::GetSytemX86Dir
  Pop $1
  !insertmacro Line "GetSytemDir -> $0, GetSytemX86Dir -> $1"
  VoVavizo::GetProgramDataDir
  Pop $0
  VoVavizo::GetUserTempPath
  Pop $1
  !insertmacro Line "GetProgramDataDir -> $0, GetUserTempPath -> $1"
  VoVavizo::GetStartMenuPath
  Pop $0
  !insertmacro Line "GetStartMenuPath -> $0"
  VoVavizo::NeedReboot
  Pop $0
  !insertmacro Line "NeedReboot -> $0"

  ; Files: a copy that replaces what is there.
  FileOpen $1 "$EXEDIR\demo-source.txt" w
  FileWrite $1 "demo"
  FileClose $1
  VoVavizo::CopyFileTo "$EXEDIR\demo-source.txt" "$EXEDIR\demo-copy.txt"
  ${If} ${FileExists} "$EXEDIR\demo-copy.txt"
    !insertmacro Line "CopyFileTo made demo-copy.txt"
  ${Else}
    !insertmacro Line "CopyFileTo made nothing"
  ${EndIf}
  Delete "$EXEDIR\demo-copy.txt"
  Delete "$EXEDIR\demo-source.txt"
  FileClose $Report
SectionEnd
