; A small setup program using the module: it reports what the module's service exports answer,
; then runs the whole install flow in the module's install window. Its install function copies
; a few files into the folder the user chose and reports progress both ways (SetProgress and the
; window message 2026 posted to the window GetCallbackWnd names), makes the uninstall link and
; finishes the window. With /auto (the demo driver without a display) the function waits at the
; installing page until release.txt appears, so that page can be photographed; events.txt tells
; the driver where the script is.
Unicode true
!addplugindir /x86-unicode "${PLUGIN_DIR}"
!include LogicLib.nsh
!include FileFunc.nsh

Name "Vantri输入法 demo"
OutFile "${OUT_FILE}"
RequestExecutionLevel admin
SilentInstall silent

Var Report
Var Auto
Var Window
Var Target

!macro Line text
  FileWriteUTF16LE $Report "${text}$\r$\n"
!macroend

!macro ShowCompare first second
  VoVavizo::CompareVersion "${first}" "${second}"
  Pop $0
  !insertmacro Line "CompareVersion ${first} ${second} -> $0"
!macroend

!macro Event text
  FileOpen $R7 "$EXEDIR\events.txt" a
  FileSeek $R7 0 END
  FileWrite $R7 "${text}$\r$\n"
  FileClose $R7
!macroend

; One step of the installation: a file copied, the progress told to the window.
!macro CopyStep name done all
  VoVavizo::CopyFileTo "$EXEDIR\payload\${name}" "$Target\${name}"
  System::Call "user32::PostMessageW(p $Window, i 2026, p ${done}, p ${all})"
  Sleep 300
!macroend

Function .onInit
  ${GetParameters} $0
  StrCpy $Auto "0"
  ${GetOptions} $0 "/auto" $1
  ${IfNot} ${Errors}
    StrCpy $Auto "1"
  ${EndIf}
FunctionEnd

; Runs on the install window's worker.
Function InstallFiles
  VoVavizo::GetCallbackWnd
  Pop $Window
  VoVavizo::GetInstDir
  Pop $0
  StrCpy $Target "$0\2.0.0.1"
  CreateDirectory $Target
  VoVavizo::SetProgress 5
  !insertmacro CopyStep "vantrime.ime" 1 4
  !insertmacro CopyStep "VantrimeSetting.exe" 2 4
  ${Event} "installing"
  ${If} $Auto == "1"
    StrCpy $R6 0
    ${Do}
      IfFileExists "$EXEDIR\release.txt" released
      Sleep 100
      IntOp $R6 $R6 + 1
    ${LoopUntil} $R6 >= 600
    released:
  ${EndIf}
  !insertmacro CopyStep "words.dat" 3 4
  !insertmacro CopyStep "Uninstall.exe" 4 4
  VoVavizo::CreateStartMenuLink
  VoVavizo::GetCheckValue 2003
  Pop $1
  !insertmacro Line "install function: 4 files copied to $Target; make the IME the default: $1"
FunctionEnd

Function FinishWindow
  VoVavizo::SetProgress 100
  VoVavizo::InstallFinish "" "" "" "" ""
  ${Event} "finished"
FunctionEnd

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

  ; The install flow: the payload the install function copies, the hooks, the window.
  CreateDirectory "$EXEDIR\payload"
  FileOpen $1 "$EXEDIR\payload\vantrime.ime" w
  FileWrite $1 "ime"
  FileClose $1
  FileOpen $1 "$EXEDIR\payload\VantrimeSetting.exe" w
  FileWrite $1 "settings"
  FileClose $1
  FileOpen $1 "$EXEDIR\payload\words.dat" w
  FileWrite $1 "words"
  FileClose $1
  FileOpen $1 "$EXEDIR\payload\Uninstall.exe" w
  FileWrite $1 "uninstall"
  FileClose $1
  GetFunctionAddress $0 InstallFiles
  VoVavizo::OnSetup $0
  GetFunctionAddress $0 FinishWindow
  VoVavizo::OnSetupPost $0
  ${Event} "show"
  VoVavizo::ShowInstall "2.0.0.1"
  ${Event} "returned"
  SetShellVarContext all
  ${If} ${FileExists} "$SMPROGRAMS\Vantri输入法软件\Vantri输入法\卸载Vantri输入法.lnk"
    !insertmacro Line "CreateStartMenuLink made $SMPROGRAMS\Vantri输入法软件\Vantri输入法\卸载Vantri输入法.lnk"
  ${Else}
    !insertmacro Line "no uninstall link (the window was closed before the installation)"
  ${EndIf}
  VoVavizo::GetCallbackWnd
  Pop $0
  !insertmacro Line "ShowInstall returned; GetCallbackWnd -> $0"
  FileClose $Report
SectionEnd
