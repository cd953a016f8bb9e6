; A small setup program using the module: it reports what the module's service exports answer,
; then runs the whole install flow in the module's install window. Its install function copies
; a few files into the folder the user chose, writes the uninstaller there and reports progress
; both ways (SetProgress and the window message 2026 posted to the window GetCallbackWnd names),
; makes the uninstall link and finishes the window. Once the install window has closed, the
; setup runs the uninstaller it wrote: the uninstall window asks for the reasons, its uninstall
; function removes what the install function made and records the uninstall time, and the
; farewell page ends it. With /auto (the demo driver without a display) the two functions wait
; at their progress pages until release.txt and release-uninstall.txt appear, so those pages can
; be photographed; events.txt tells the driver where the scripts are.
Unicode true
!addplugindir /x86-unicode "${PLUGIN_DIR}"
!include LogicLib.nsh
!include FileFunc.nsh

Name "Vantri输入法 demo"
OutFile "${OUT_FILE}"
RequestExecutionLevel admin
SilentInstall silent
; The module's windows are the whole user interface of both programs.
SilentUnInstall silent

Var Report
Var Auto
Var Window
Var Target
Var Events
Var Release
Var DeletePersonal
Var HadProductKey

!define PRODUCT_KEY "Software\Morvane\Vantrime"
!define VENDOR_KEY "Software\Morvane"

!macro Line text
  FileWriteUTF16LE $Report "${text}$\r$\n"
!macroend

!macro ShowCompare first second
  VoVavizo::CompareVersion "${first}" "${second}"
  Pop $0
  !insertmacro Line "CompareVersion ${first} ${second} -> $0"
!macroend

!macro Event text
  FileOpen $R7 "$Events" a
  FileSeek $R7 0 END
  FileWrite $R7 "${text}$\r$\n"
  FileClose $R7
!macroend
!define Event "!insertmacro Event"

; One step of the installation: a file copied, the progress told to the window.
!macro CopyStep name done all
  VoVavizo::CopyFileTo "$EXEDIR\payload\${name}" "$Target\${name}"
  System::Call "user32::PostMessageW(p $Window, i 2026, p ${done}, p ${all})"
  Sleep 300
!macroend

; $R6: "1" once FILE exists, "0" after a minute.
!macro WaitForFile file
  StrCpy $R6 0
  ${Do}
    ${If} ${FileExists} "${file}"
      ${Break}
    ${EndIf}
    Sleep 100
    IntOp $R6 $R6 + 1
  ${LoopUntil} $R6 >= 600
!macroend

Function .onInit
  ${GetParameters} $0
  StrCpy $Auto "0"
  ${GetOptions} $0 "/auto" $1
  ${IfNot} ${Errors}
    StrCpy $Auto "1"
  ${EndIf}
  StrCpy $Events "$EXEDIR\events.txt"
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
    !insertmacro WaitForFile "$EXEDIR\release.txt"
  ${EndIf}
  !insertmacro CopyStep "words.dat" 3 4
  ; The uninstaller the Start-menu link points at.
  WriteUninstaller "$Target\Uninstall.exe"
  System::Call "user32::PostMessageW(p $Window, i 2026, p 4, p 4)"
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
  SetRegView 64
  ClearErrors
  EnumRegKey $0 HKLM "${PRODUCT_KEY}" 0
  StrCpy $HadProductKey "1"
  ${If} ${Errors}
    StrCpy $HadProductKey "0"
  ${EndIf}
  SetRegView lastused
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

  ; The uninstallation, as the user would start it from the link. The uninstaller stays in its
  ; folder (_?=) and starts there, so nothing it removes is looked for anywhere else.
  ${If} ${FileExists} "$Target\Uninstall.exe"
    StrCpy $1 ""
    ${If} $Auto == "1"
      StrCpy $1 "/auto"
    ${EndIf}
    SetOutPath "$Target"
    ExecWait '"$Target\Uninstall.exe" $1 /report="$EXEDIR\uninstall-report.txt" /events="$Events" /release="$EXEDIR\release-uninstall.txt" _?=$Target' $0
    SetOutPath "$EXEDIR"
    !insertmacro Line "the uninstaller ended with $0; its report: uninstall-report.txt"
    ; What the next setup asks: has Windows restarted since the recorded uninstallation?
    VoVavizo::NeedReboot
    Pop $0
    !insertmacro Line "NeedReboot after the uninstallation -> $0"
  ${EndIf}
  ; The demo leaves the machine's registry as it found it.
  ${If} $HadProductKey == "0"
    SetRegView 64
    DeleteRegKey HKLM "${PRODUCT_KEY}"
    DeleteRegKey /ifempty HKLM "${VENDOR_KEY}"
    SetRegView lastused
  ${EndIf}
  FileClose $Report
SectionEnd

; ---- the uninstaller --------------------------------------------------------------------------

Function un.onInit
  ${un.GetParameters} $0
  StrCpy $Auto "0"
  ${un.GetOptions} $0 "/auto" $1
  ${IfNot} ${Errors}
    StrCpy $Auto "1"
  ${EndIf}
  ${un.GetOptions} $0 "/events=" $Events
  ${If} $Events == ""
    StrCpy $Events "$EXEDIR\events.txt"
  ${EndIf}
  ${un.GetOptions} $0 "/release=" $Release
  ${If} $Release == ""
    StrCpy $Release "$EXEDIR\release-uninstall.txt"
  ${EndIf}
  ${un.GetOptions} $0 "/report=" $R0
  ${If} $R0 == ""
    StrCpy $R0 "$EXEDIR\uninstall-report.txt"
  ${EndIf}
  FileOpen $Report $R0 w
  FileWriteWord $Report 0xFEFF
FunctionEnd

; Runs on the uninstall window's worker.
Function un.RemoveFiles
  VoVavizo::GetCheckValue 3000
  Pop $DeletePersonal
  VoVavizo::SetUninstProgress 10
  Delete "$INSTDIR\vantrime.ime"
  VoVavizo::SetUninstProgress 35
  Delete "$INSTDIR\VantrimeSetting.exe"
  ${Event} "uninstalling"
  ${If} $Auto == "1"
    !insertmacro WaitForFile "$Release"
  ${EndIf}
  VoVavizo::SetUninstProgress 70
  ; The word list is the user's own: it goes only when 删除个人配置和个人词库 stayed ticked.
  ${If} $DeletePersonal == "1"
    Delete "$INSTDIR\words.dat"
  ${EndIf}
  VoVavizo::DeleteStartMenuLink
  VoVavizo::SetUninstProgress 100
  VoVavizo::UninstallFinish
  ${Event} "uninstalled"
FunctionEnd

Section "Uninstall"
  VoVavizo::Init
  GetFunctionAddress $0 un.RemoveFiles
  VoVavizo::OnUninstall $0
  VoVavizo::ShowUnInstall
  ${If} $DeletePersonal == ""
    !insertmacro Line "the uninstall window was closed before 开始卸载: nothing removed"
  ${Else}
    !insertmacro Line "uninstall function: delete the personal data: $DeletePersonal"
    ${If} ${FileExists} "$INSTDIR\words.dat"
      !insertmacro Line "the word list stays: $INSTDIR\words.dat"
    ${Else}
      !insertmacro Line "the word list is gone"
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR\vantrime.ime"
      !insertmacro Line "vantrime.ime is still there"
    ${Else}
      !insertmacro Line "vantrime.ime and VantrimeSetting.exe removed"
    ${EndIf}
  ${EndIf}
  VoVavizo::NeedReboot
  Pop $0
  !insertmacro Line "NeedReboot (a restart since the recorded uninstall time?) -> $0"
  FileClose $Report
SectionEnd
