; Vantri输入法 setup program and its uninstaller, on the VoVavizo plug-in.
;
;   makensis vantrime_setup.nsi          writes vantrime_setup.exe beside this script
;   makensis -DOUT_FILE=X.exe vantrime_setup.nsi
;
; One script makes both programs: the setup writes its uninstaller (WriteUninstaller), and the
; un. functions below are what the uninstaller runs. The payload is a set of labelled stand-in
; files written while the script compiles; a real product puts its own files in their place.
;
; What happens, in order:
;   .onInit           VV_Init; a restart still due from the last removal; the version installed
;   Section           the hooks, then VV_ShowInstall: the install window, until it closes
;   InstallFiles      (worker) processes, files, the system folder, registry, shortcuts, with
;                     steps posted to the window; InstallDone (worker) shows the finished state
;   un.onInit         VV_Init
;   Section Uninstall the hook, then VV_ShowUnInstall: the uninstall window, until it closes
;   un.RemoveFiles    (worker) the same families backwards, the bar moved with
;                     VV_SetUninstProgress, and VV_UninstallFinish at the end
;
; The install and uninstall functions run on the windows' worker thread: they may call any
; service macro, but no window of their own (MessageBox included) and no show macro.

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

; The plug-in and its header: from NSIS's own folders once installed there, from the unpacked
; release beside this folder (Examples\VoVavizo -> ..\..\Plugins, ..\..\Include), or from the
; repository's build (examples\setup -> ..\..\build\win). makensis works in the script's own
; folder, so these are relative to it.
!addincludedir "..\..\Include"
!if /FileExists "..\..\Plugins\x86-unicode\VoVavizo.dll"
  !addplugindir /x86-unicode "..\..\Plugins\x86-unicode"
!else if /FileExists "..\..\build\win\VoVavizo.dll"
  !addplugindir /x86-unicode "..\..\build\win"
!endif

!include LogicLib.nsh
!include x64.nsh
!include VoVavizo.nsh

; ---- the repository's demo (tools/demo.sh) only ------------------------------------------------
; It builds this script with -DDEMO_HOOKS=FILE: a few of the header's macros are wrapped to tell
; the demo which page is showing, without changing what they do. A product leaves this out.
!ifdef DEMO_HOOKS
  !include "${DEMO_HOOKS}"
!endif
; ---- end of the demo's part ---------------------------------------------------------------------

!define PRODUCT "Vantri输入法"
!define VERSION "2.0.1.1"                      ; also the release folder's name
!define PRODUCT_KEY "Software\Morvane\Vantrime"
!define ARP_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrime"
!define SETTINGS_PROGRAM "VantrimeSetting.exe"
!define CORE_LIBRARY "VantrimeCore.dll"        ; loaded by every program that types with the IME
!define INSTALL_STEPS 8

!ifndef OUT_FILE
  !define OUT_FILE "vantrime_setup.exe"
!endif

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
; The module's windows are the whole user interface; NSIS shows none of its own.
SilentInstall silent
SilentUnInstall silent
VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "stand-in example"

Var ReleaseDir     ; install folder\VERSION: the program files and Uninstall.exe
Var DataDir        ; COMMONAPPDATA\vantrime\vantrime\VERSION: the settings program
Var OldVersion     ; what the registry says is installed, or empty
Var Channel
Var ChannelFlag
Var ChannelId
Var PackageId
Var Step

;------------------------------------------------------------------------------------------------
; The stand-in payload: each file is written at compile time, labelled as what it stands for.

!macro StandIn name what
  !tempfile STAND_IN
  !appendfile "${STAND_IN}" "Stand-in for ${what} of ${PRODUCT} ${VERSION}: written by the example setup script, not a working program.$\r$\n"
  File "/oname=${name}" "${STAND_IN}"
  !delfile "${STAND_IN}"
  !undef STAND_IN
!macroend

!macro ExtractPayload
  SetOutPath "$PLUGINSDIR\payload\app"
  !insertmacro StandIn "${CORE_LIBRARY}" "the IME's core library"
  !insertmacro StandIn "VantrimeDict.dat" "the system word list"
  SetOutPath "$PLUGINSDIR\payload\data\bin"
  !insertmacro StandIn "${SETTINGS_PROGRAM}" "the settings program"
  ; MoveFileToSystemx64 places these three names from one folder, native ones on 64-bit Windows.
  SetOutPath "$PLUGINSDIR\payload\ime-x64"
  !insertmacro StandIn "vantrime.ime" "the 64-bit IME"
  !insertmacro StandIn "libcurl.dll" "the 64-bit download library"
  !insertmacro StandIn "DeRovuvuvidoVidiri.dll" "the 64-bit IME support library"
  SetOutPath "$PLUGINSDIR\payload\ime-x86"
  !insertmacro StandIn "vantrime.ime" "the 32-bit IME"
  !insertmacro StandIn "libcurl.dll" "the 32-bit download library"
  !insertmacro StandIn "DeRovuvuvidoVidiri.dll" "the 32-bit IME support library"
!macroend

; One step of the installation done: the window's bar shows Step of INSTALL_STEPS.
!macro StepDone
  IntOp $Step $Step + 1
  ${VV_PostSteps} $Step ${INSTALL_STEPS}
!macroend

;------------------------------------------------------------------------------------------------
; Setup

Function .onInit
  ${VV_Init}
  SetShellVarContext all
  InitPluginsDir

  ; Files the last removal moved aside are only gone after a restart.
  ${VV_NeedReboot} $0
  ${If} $0 == "1"
    MessageBox MB_YESNO|MB_ICONQUESTION "${PRODUCT}上次卸载后尚未重新启动计算机。$\r$\n是否仍要继续安装？" /SD IDYES IDYES +2
    Quit
  ${EndIf}

  ReadRegStr $OldVersion HKLM "${PRODUCT_KEY}" "Version"
  ${If} $OldVersion != ""
  ${AndIf} $OldVersion != "${VERSION}"
    ${VV_CompareVersion} $OldVersion "${VERSION}" $0
    ${If} $0 == "0"
      MessageBox MB_YESNO|MB_ICONEXCLAMATION "已安装更新的版本 $OldVersion。$\r$\n是否仍要安装 ${VERSION}？" /SD IDNO IDYES +2
      Quit
    ${EndIf}
  ${EndIf}

  ; How this copy was distributed: from /qudao=N, else from its own file name.
  ${VV_GetChannelNumber} $CMDLINE $EXEFILE $Channel $ChannelFlag
  ${VV_GetChannelIdForName} $EXEFILE $ChannelId
  ${VV_GetPackageId} $EXEFILE $PackageId
FunctionEnd

; Started with /S the same call shows no window and runs both functions itself, into the
; default folder or the one /D= names; SilentInstall silent above only hides the engine's pages.
Section
  ${VV_OnSetup} InstallFiles
  ${VV_OnSetupPost} InstallDone
  ${VV_ShowInstall} "${VERSION}"
SectionEnd

; Runs on the install window's worker once the user pressed 一键安装 / 立即安装.
Function InstallFiles
  StrCpy $Step 0
  ${VV_GetInstDir} $INSTDIR
  StrCpy $ReleaseDir "$INSTDIR\${VERSION}"
  StrCpy $DataDir "$APPDATA\vantrime\vantrime\${VERSION}"

  ; A running settings program holds its files; the old service goes before the new files.
  ${VV_KillProc} "${SETTINGS_PROGRAM}"
  ${VV_GetServiceUninstall} $0
  ${If} ${FileExists} "$0"
    ExecWait '"$0" /S'
  ${EndIf}
  !insertmacro StepDone

  !insertmacro ExtractPayload
  ; The engine removes $PLUGINSDIR when the setup ends; as the current folder it would stay
  ; until the next restart.
  SetOutPath "$ReleaseDir"
  !insertmacro StepDone

  ; The core library may be loaded by any program the user types in: never overwrite it in
  ; place. Moved aside, its name is free at once and the old copy goes at the next restart.
  ${If} ${FileExists} "$ReleaseDir\${CORE_LIBRARY}"
    ${VV_RenameFile} "$ReleaseDir\${CORE_LIBRARY}"
  ${EndIf}
  ; A pattern is copied into an existing folder only (so Wine's shell has it too).
  CreateDirectory "$DataDir"
  ${VV_CopyFolderTo} "$PLUGINSDIR\payload\app\*" "$ReleaseDir"
  ${VV_CopyFolderTo} "$PLUGINSDIR\payload\data\*" "$DataDir"
  WriteUninstaller "$ReleaseDir\Uninstall.exe"
  !insertmacro StepDone

  ; The IME in the system folders: the native one through the module (redirection off, an old
  ; file moved aside), the 32-bit one beside it on 64-bit Windows.
  ${If} ${RunningX64}
    ${VV_MoveFileToSystemx64} "$PLUGINSDIR\payload\ime-x64"
    ${VV_GetSytemX86Dir} $0
    ${If} ${FileExists} "$0\vantrime.ime"
      ${VV_RenameFile} "$0\vantrime.ime"
    ${EndIf}
    ${VV_CopyFileTo} "$PLUGINSDIR\payload\ime-x86\vantrime.ime" "$0\vantrime.ime"
  ${Else}
    ${VV_MoveFileToSystemx64} "$PLUGINSDIR\payload\ime-x86"
  ${EndIf}
  !insertmacro StepDone

  ; What an earlier release left: its program folder (it may be in use: removed at restart),
  ; its data folders, its per-user settings keys and its update task's key.
  ${If} $OldVersion != ""
  ${AndIf} $OldVersion != "${VERSION}"
  ${AndIf} ${FileExists} "$INSTDIR\$OldVersion\*.*"
    ${VV_DeleteFolderNext} "$INSTDIR\$OldVersion"
    DeleteRegKey HKLM "${PRODUCT_KEY}\$OldVersion"
  ${EndIf}
  ${VV_CleanOldFolder} "${VERSION}" ""
  ${VV_CleanOldVersion} "${VERSION}" "Common"
  ${VV_DeleteStartkey} "${PRODUCT_KEY}\Update"
  !insertmacro StepDone

  ; The product's registry entries.
  WriteRegStr HKLM "${PRODUCT_KEY}" "Version" "${VERSION}"
  WriteRegStr HKLM "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${PRODUCT_KEY}" "Channel" "$Channel"
  WriteRegStr HKLM "${PRODUCT_KEY}" "ChannelFlag" "$ChannelFlag"
  WriteRegStr HKLM "${PRODUCT_KEY}" "ChannelId" "$ChannelId"
  WriteRegStr HKLM "${PRODUCT_KEY}" "PackageId" "$PackageId"
  ${VV_GetCheckValue} ${VV_CHECK_DEFAULT_INPUT} $0
  WriteRegDWORD HKLM "${PRODUCT_KEY}" "SetDefaultInput" $0
  WriteRegStr HKLM "${PRODUCT_KEY}\${VERSION}" "Path" "$ReleaseDir"
  WriteRegStr HKLM "${ARP_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${ARP_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${ARP_KEY}" "UninstallString" '"$ReleaseDir\Uninstall.exe"'
  WriteRegStr HKLM "${ARP_KEY}" "DisplayIcon" "$ReleaseDir\Uninstall.exe"
  WriteRegDWORD HKLM "${ARP_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${ARP_KEY}" "NoRepair" 1
  !insertmacro StepDone

  ; The VIP number in this copy's file name goes to the settings file, whose folder must exist.
  ${VV_GetProgramDataDir} $0
  CreateDirectory "$0\vantrime\OrinImeDeluxe\user"
  ${VV_SaveVipNum}
  ${VV_GetUserTempPath} $0
  CreateDirectory "$0"
  !insertmacro StepDone

  ; The uninstall shortcut from the window's folder and release name; the settings program's
  ; shortcut on the desktop.
  ${VV_CreateStartMenuLink}
  ${VV_SlientCreateDesktopLink} "${VERSION}"
  !insertmacro StepDone
FunctionEnd

; Runs on the same worker after InstallFiles.
Function InstallDone
  ${VV_OutPutMyString} "$ReleaseDir" "installed"
  ${VV_InstallFinish}
FunctionEnd

;------------------------------------------------------------------------------------------------
; Uninstaller

Function un.onInit
  ${VV_Init}
  SetShellVarContext all
FunctionEnd

Section Uninstall
  ${VV_OnUninstall} un.RemoveFiles
  ${VV_ShowUnInstall}
SectionEnd

; Deletes a file of this release, or moves it aside for the next restart while it is in use.
!macro RemoveOrMoveAside path
  Delete "${path}"
  ${If} ${FileExists} "${path}"
    ${VV_RenameFile} "${path}"
  ${EndIf}
!macroend

; Runs on the uninstall window's worker once the user pressed 开始卸载. $INSTDIR is the release
; folder, where this uninstaller lies.
Function un.RemoveFiles
  ${VV_SetUninstProgress} 5
  ${VV_KillProc} "${SETTINGS_PROGRAM}"
  ${VV_DeleteStartMenuLink}
  ${VV_GetStartMenuPath} $0
  RMDir "$0"
  ${VV_DeleteDesktopLink}
  ${VV_SetUninstProgress} 25

  !insertmacro RemoveOrMoveAside "$INSTDIR\${CORE_LIBRARY}"
  !insertmacro RemoveOrMoveAside "$INSTDIR\VantrimeDict.dat"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  ${If} ${FileExists} "$INSTDIR\*.*"
    ; Moved-aside copies are still in it: the folder goes with them at the next restart.
    ${VV_DeleteFolderNext} "$INSTDIR"
  ${EndIf}
  RMDir "$INSTDIR\.."
  RMDir /r "$APPDATA\vantrime\vantrime\${VERSION}"
  ${VV_SetUninstProgress} 50

  DeleteRegKey HKLM "${PRODUCT_KEY}\${VERSION}"
  ; With another release still registered, the IME in the system folder stays for it.
  ${VV_UninstallServer} $0
  ${If} $0 != "1"
    ${VV_DeleteFileFromSystemx64}
    ${If} ${RunningX64}
      ${VV_GetSytemX86Dir} $1
      !insertmacro RemoveOrMoveAside "$1\vantrime.ime"
    ${EndIf}
    DeleteRegValue HKLM "${PRODUCT_KEY}" "Version"
    DeleteRegValue HKLM "${PRODUCT_KEY}" "InstallDir"
    DeleteRegValue HKLM "${PRODUCT_KEY}" "Channel"
    DeleteRegValue HKLM "${PRODUCT_KEY}" "ChannelFlag"
    DeleteRegValue HKLM "${PRODUCT_KEY}" "ChannelId"
    DeleteRegValue HKLM "${PRODUCT_KEY}" "PackageId"
    DeleteRegValue HKLM "${PRODUCT_KEY}" "SetDefaultInput"
    DeleteRegKey /ifempty HKLM "${PRODUCT_KEY}"
    DeleteRegKey /ifempty HKLM "Software\Morvane"
  ${EndIf}
  DeleteRegKey HKLM "${ARP_KEY}"
  ${VV_SetUninstProgress} 75

  ; The user chose on the first page whether personal settings and word lists go too.
  ${VV_GetCheckValue} ${VV_CHECK_DELETE_PERSONAL} $0
  ${VV_GetUserTempPath} $1
  ; Only a full path: without the user's folder the answer would be the bare name.
  StrCpy $2 $1 2 1
  ${If} $0 == "1"
  ${AndIf} $2 == ":\"
    RMDir /r "$1"
    DeleteRegKey HKCU "${PRODUCT_KEY}"
    DeleteRegKey /ifempty HKCU "Software\Morvane"
  ${EndIf}
  ${VV_SetUninstProgress} 100
  ; Records the time for VV_NeedReboot and shows the farewell page.
  ${VV_UninstallFinish}
FunctionEnd
