; Every macro of Include/VoVavizo.nsh through the real engine: its answer, and that the stack and
; the twenty registers are as they were afterwards (only a register named as a result changes).
; macros.py runs it with "sxx42" on the command line, lays out and removes the shared data
; folder, and checks the restart list. The registry keys it touches must be absent at the start
; and are removed again.
!include "check.nsh"
!include "VoVavizo.nsh"
Name "macros"
OutFile "${OUT_FILE}"
RequestExecutionLevel admin
SilentInstall silent

!define PRODUCT "Software\Morvane\Vantrime"
!define VENDOR "Software\Morvane"
!define LINK_FOLDER "Vantri输入法软件"
!define UNINSTALL_LINK "Vantri输入法\卸载Vantri输入法.lnk"
!define SETTINGS_LINK "Vantri输入法设置程序.lnk"

Var Got
Var Got2
Var Regs
Var Top
Var Work
Var Handle

!define ALL_REGISTERS "$0|$1|$2|$3|$4|$5|$6|$7|$8|$9|$R0|$R1|$R2|$R3|$R4|$R5|$R6|$R7|$R8|$R9"
!define FILLED "v0|v1|v2|v3|v4|v5|v6|v7|v8|v9|vR0|vR1|vR2|vR3|vR4|vR5|vR6|vR7|vR8|vR9"

; Gives every register a value of its own and puts a sentinel on the stack.
!macro Start
  StrCpy $0 "v0"
  StrCpy $1 "v1"
  StrCpy $2 "v2"
  StrCpy $3 "v3"
  StrCpy $4 "v4"
  StrCpy $5 "v5"
  StrCpy $6 "v6"
  StrCpy $7 "v7"
  StrCpy $8 "v8"
  StrCpy $9 "v9"
  StrCpy $R0 "vR0"
  StrCpy $R1 "vR1"
  StrCpy $R2 "vR2"
  StrCpy $R3 "vR3"
  StrCpy $R4 "vR4"
  StrCpy $R5 "vR5"
  StrCpy $R6 "vR6"
  StrCpy $R7 "vR7"
  StrCpy $R8 "vR8"
  StrCpy $R9 "vR9"
  Push "sentinel"
!macroend

; The registers must read WANT and the sentinel must be back on top.
!macro Finish name want
  StrCpy $Regs "${ALL_REGISTERS}"
  ${CheckEq} "${name} registers" $Regs "${want}"
  StrCpy $Top "<empty stack>"
  Pop $Top
  ${CheckEq} "${name} stack" $Top "sentinel"
!macroend

; A macro with one answer into $Got: the answer, the registers and the stack.
!macro Answer name want
  ${CheckEq} "${name}" $Got "${want}"
  !insertmacro Finish "${name}" "${FILLED}"
!macroend

; The same for a path, whose letter case Windows does not keep to.
!macro AnswerPath name want
  ${If} $Got == "${want}"
    StrCpy $Got "${want}"
  ${EndIf}
  !insertmacro Answer "${name}" "${want}"
!macroend

!macro WriteFile path text
  FileOpen $Handle "${path}" w
  FileWrite $Handle "${text}"
  FileClose $Handle
!macroend

!macro ReadFile path out
  StrCpy ${out} "<missing>"
  ClearErrors
  FileOpen $Handle "${path}" r
  ${IfNot} ${Errors}
    FileRead $Handle ${out}
    FileClose $Handle
  ${EndIf}
!macroend

; $Got: "1" when PATH exists.
!macro Exists path
  StrCpy $Got "0"
  ${If} ${FileExists} "${path}"
    StrCpy $Got "1"
  ${EndIf}
!macroend

; $Got: "1" when ROOT\KEY exists in the current view.
!macro KeyExists root key
  ClearErrors
  EnumRegKey $Got ${root} "${key}" 0
  ${If} ${Errors}
    StrCpy $Got "0"
  ${Else}
    StrCpy $Got "1"
  ${EndIf}
!macroend

Function Nothing
FunctionEnd

Section
  ${StartResults}
  StrCpy $Work "$EXEDIR\work"
  CreateDirectory "$Work"

  !insertmacro Start
  ${VV_Init}
  !insertmacro Finish "Init" "${FILLED}"

  ; --- frame
  !insertmacro Start
  ${VV_SetRTL} 7
  !insertmacro Finish "SetRTL" "${FILLED}"
  !insertmacro Start
  ${VV_OutPutMyString} "$EXEDIR" "macros"
  !insertmacro Finish "OutPutMyString" "${FILLED}"

  ; --- hooks: each takes exactly its function's address; $0 is borrowed and given back
  !insertmacro Start
  ${VV_OnSetup} Nothing
  !insertmacro Finish "OnSetup" "${FILLED}"
  !insertmacro Start
  ${VV_OnSetupPost} Nothing
  !insertmacro Finish "OnSetupPost" "${FILLED}"
  !insertmacro Start
  ${VV_OnUninstall} Nothing
  !insertmacro Finish "OnUninstall" "${FILLED}"
  !insertmacro Start
  ${VV_OnRepair} Nothing
  !insertmacro Finish "OnRepair" "${FILLED}"
  !insertmacro Start
  ${VV_OnInstallRecSoft} Nothing
  !insertmacro Finish "OnInstallRecSoft" "${FILLED}"

  ; --- the window calls without a window: each keeps the stack and the registers, the
  ; finish calls take only the unused strings their macros give them
  !insertmacro Start
  ${VV_GetCallbackWnd} $Got
  !insertmacro Answer "GetCallbackWnd without a window" "0"
  !insertmacro Start
  ${VV_GetCallbackMsg} $Got
  !insertmacro Answer "GetCallbackMsg" "2026"
  !insertmacro Start
  StrCpy $0 "3"
  StrCpy $1 "4"
  ${VV_PostSteps} $0 $1
  !insertmacro Finish "PostSteps with registers as arguments" "3|4|v2|v3|v4|v5|v6|v7|v8|v9|vR0|vR1|vR2|vR3|vR4|vR5|vR6|vR7|vR8|vR9"
  !insertmacro Start
  ${VV_SetProgress} 45
  !insertmacro Finish "SetProgress" "${FILLED}"
  !insertmacro Start
  ${VV_InstallFinish}
  !insertmacro Finish "InstallFinish" "${FILLED}"
  !insertmacro Start
  ${VV_InstallFinishNUI}
  !insertmacro Finish "InstallFinishNUI" "${FILLED}"
  !insertmacro Start
  ${VV_GetCheckValue} ${VV_CHECK_DEFAULT_INPUT} $Got
  !insertmacro Answer "GetCheckValue 2003 without a window" "0"
  !insertmacro Start
  ${VV_GetCheckValue} ${VV_CHECK_DELETE_PERSONAL} $Got
  !insertmacro Answer "GetCheckValue 3000 without a window" "0"
  !insertmacro Start
  ${VV_GetCheckValue} 2004 $Got
  !insertmacro Answer "GetCheckValue 2004" "2004"
  !insertmacro Start
  ${VV_GetInstDir} $Got
  !insertmacro Answer "GetInstDir without a window" ""
  !insertmacro Start
  ${VV_CreateStartMenuLink}
  !insertmacro Finish "CreateStartMenuLink without a window" "${FILLED}"
  !insertmacro Start
  ${VV_SetUninstProgress} 27
  !insertmacro Finish "SetUninstProgress" "${FILLED}"

  ; --- recommended software
  !insertmacro Start
  ${VV_GetRecSoftUrl} $Got
  !insertmacro Answer "GetRecSoftUrl" ""
  !insertmacro Start
  ${VV_GetRecSoftFileName} $Got
  !insertmacro Answer "GetRecSoftFileName" ""
  !insertmacro Start
  ${VV_GetRecSoftMd5} $Got
  !insertmacro Answer "GetRecSoftMd5" ""
  !insertmacro Start
  ${VV_GetCurrRecSoft} $Got
  !insertmacro Answer "GetCurrRecSoft" "1"
  !insertmacro Start
  ${VV_GetNeedCalculateMd5} $Got
  !insertmacro Answer "GetNeedCalculateMd5" "1"
  !insertmacro Start
  ${VV_GoToNextRecSoft} $Got
  !insertmacro Answer "GoToNextRecSoft" "1"
  !insertmacro Start
  ${VV_GetSrcSoftID} $Got
  !insertmacro Answer "GetSrcSoftID" "7"
  !insertmacro Start
  ${VV_SetRecSoftUrl} "https://example.invalid/soft.exe"
  !insertmacro Finish "SetRecSoftUrl" "${FILLED}"
  !insertmacro Start
  ${VV_SetSrcRecSoft} 3
  !insertmacro Finish "SetSrcRecSoft" "${FILLED}"

  ; --- versions, also with registers as arguments and result
  !insertmacro Start
  ${VV_CompareVersion} "1.0.0.9" "1.0.0.10" $Got
  !insertmacro Answer "CompareVersion newer" "1"
  !insertmacro Start
  ${VV_CompareVersion} "2.0.0.0" "1.9.9.9" $Got
  !insertmacro Answer "CompareVersion older" "0"
  !insertmacro Start
  StrCpy $0 "1.0.0.5"
  StrCpy $1 "1.0.1.0"
  ${VV_CompareVersion} $0 $1 $0
  !insertmacro Finish "CompareVersion into its own argument" "1|1.0.1.0|v2|v3|v4|v5|v6|v7|v8|v9|vR0|vR1|vR2|vR3|vR4|vR5|vR6|vR7|vR8|vR9"

  ; --- channel and package
  !insertmacro Start
  ${VV_GetChannelNumber} "setup.exe /QUDAO=Abc /s" "x.exe" $Got $Got2
  ${CheckEq} "GetChannelNumber flag from /s" $Got2 "1"
  !insertmacro Answer "GetChannelNumber from /qudao=" "abc"
  !insertmacro Start
  ${VV_GetChannelNumber} "" "vantrime_latest.exe" $1 $2
  !insertmacro Finish "GetChannelNumber from the name, into registers" "v0|251001|0|v3|v4|v5|v6|v7|v8|v9|vR0|vR1|vR2|vR3|vR4|vR5|vR6|vR7|vR8|vR9"
  !insertmacro Start
  ${VV_GetChannelId} $Got
  !insertmacro Answer "GetChannelId" "dovev"
  !insertmacro Start
  ${VV_GetChannelIdForName} "vantrime_ch042_pk7.exe" $Got
  !insertmacro Answer "GetChannelIdForName" "ch042"
  !insertmacro Start
  ${VV_GetChannelIdForName} "vantrime.exe" $Got
  !insertmacro Answer "GetChannelIdForName without a piece" "gw"
  !insertmacro Start
  ${VV_GetPackageId} "vantrime_ch042_pk7.exe" $Got
  !insertmacro Answer "GetPackageId" "pk7"
  !insertmacro Start
  ${VV_GetPageType} "vantrime-bamboo_3.exe" $Got
  !insertmacro Answer "GetPageType marked" "1"
  !insertmacro Start
  ${VV_GetPageType} "vantrime_bamboo_3.exe" $Got
  !insertmacro Answer "GetPageType unmarked" "0"
  !insertmacro Start
  ${VV_GetCmdLine} $Got
  !insertmacro Answer "GetCmdLine" "xx42"
  !insertmacro Start
  ${VV_SaveVipNum}
  !insertmacro Finish "SaveVipNum" "${FILLED}"

  ; --- files (macros.py checks the restart list)
  !insertmacro WriteFile "$Work\source.txt" "new"
  !insertmacro WriteFile "$Work\target.txt" "old"
  !insertmacro Start
  ${VV_CopyFileTo} "$Work\source.txt" "$Work\target.txt"
  !insertmacro ReadFile "$Work\target.txt" $Got
  !insertmacro Answer "CopyFileTo" "new"
  CreateDirectory "$Work\tree\sub"
  !insertmacro WriteFile "$Work\tree\sub\b.txt" "b"
  !insertmacro Start
  ${VV_CopyFolderTo} "$Work\tree" "$Work\tree-copy"
  !insertmacro ReadFile "$Work\tree-copy\sub\b.txt" $Got
  !insertmacro Answer "CopyFolderTo" "b"
  !insertmacro WriteFile "$Work\held.dll" "held"
  !insertmacro Start
  ${VV_RenameFile} "$Work\held.dll"
  !insertmacro ReadFile "$Work\held1.tmp" $Got
  !insertmacro Answer "RenameFile moved aside" "held"
  !insertmacro Exists "$Work\held.dll"
  ${CheckEq} "RenameFile freed the name" $Got "0"
  !insertmacro WriteFile "$Work\next.dll" "next"
  !insertmacro Start
  ${VV_DeleteFileNext} "$Work\next.dll"
  !insertmacro Finish "DeleteFileNext" "${FILLED}"
  CreateDirectory "$Work\old"
  !insertmacro WriteFile "$Work\old\x.dll" "x"
  !insertmacro Start
  ${VV_DeleteFolderNext} "$Work\old"
  !insertmacro Finish "DeleteFolderNext" "${FILLED}"
  !insertmacro Start
  ${VV_CleanOldFolder} "keepA" "keepB"
  !insertmacro Finish "CleanOldFolder" "${FILLED}"

  ; --- system folder: with a source folder that does not exist nothing is placed
  !insertmacro Start
  ${VV_GetSytemDir} $Got
  !insertmacro AnswerPath "GetSytemDir" "$SYSDIR"
  !insertmacro Start
  ${VV_GetSytemX86Dir} $Got
  !insertmacro AnswerPath "GetSytemX86Dir" "$WINDIR\SysWOW64"
  !insertmacro Start
  ${VV_MoveFileToSystemx64} "$Work\no-such-folder"
  !insertmacro Finish "MoveFileToSystemx64" "${FILLED}"
  !insertmacro Start
  ${VV_DeleteFileFromSystemx64}
  !insertmacro Finish "DeleteFileFromSystemx64" "${FILLED}"

  ; --- shortcuts, made and removed again
  SetShellVarContext all
  !insertmacro Start
  ${VV_GetStartMenuPath} $Got
  !insertmacro Answer "GetStartMenuPath" "$SMPROGRAMS\${LINK_FOLDER}"
  !insertmacro Start
  ${VV_SlientCreateStartMenuLink} "$Work\9.9.9.9"
  !insertmacro Exists "$SMPROGRAMS\${LINK_FOLDER}\${UNINSTALL_LINK}"
  !insertmacro Answer "SlientCreateStartMenuLink" "1"
  !insertmacro Start
  ${VV_DeleteStartMenuLink}
  !insertmacro Exists "$SMPROGRAMS\${LINK_FOLDER}\${UNINSTALL_LINK}"
  !insertmacro Answer "DeleteStartMenuLink" "0"
  RMDir "$SMPROGRAMS\${LINK_FOLDER}"
  !insertmacro Start
  ${VV_SlientCreateDesktopLink} "9.9.9.9"
  !insertmacro Exists "$DESKTOP\${SETTINGS_LINK}"
  !insertmacro Answer "SlientCreateDesktopLink" "1"
  !insertmacro Start
  ${VV_DeleteDesktopLink}
  !insertmacro Exists "$DESKTOP\${SETTINGS_LINK}"
  !insertmacro Answer "DeleteDesktopLink" "0"

  ; --- registry: the product keys must be absent at the start
  SetRegView 32
  !insertmacro KeyExists HKLM "${VENDOR}"
  StrCpy $R1 $Got
  !insertmacro KeyExists HKCU "${VENDOR}"
  StrCpy $R2 $Got
  ${If} "$R1$R2" != "00"
    ${CheckEq} "the vendor keys are absent before the run" "$R1$R2" "00"
  ${Else}
    !insertmacro Start
    ${VV_UninstallServer} $Got
    !insertmacro Answer "UninstallServer without the key" ""
    WriteRegStr HKLM "${PRODUCT}\2.0.0.1" "" ""
    !insertmacro Start
    ${VV_UninstallServer} $Got
    !insertmacro Answer "UninstallServer with one release" "0"
    WriteRegStr HKLM "${PRODUCT}\2.0.0.2" "" ""
    !insertmacro Start
    ${VV_UninstallServer} $0
    !insertmacro Finish "UninstallServer with two releases, into a register" "1|v1|v2|v3|v4|v5|v6|v7|v8|v9|vR0|vR1|vR2|vR3|vR4|vR5|vR6|vR7|vR8|vR9"
    WriteRegStr HKLM "${PRODUCT}\StartKey" "" ""
    !insertmacro Start
    ${VV_DeleteStartkey} "${PRODUCT}\StartKey"
    !insertmacro KeyExists HKLM "${PRODUCT}\StartKey"
    !insertmacro Answer "DeleteStartkey" "0"
    DeleteRegKey HKLM "${VENDOR}"

    WriteRegStr HKCU "${PRODUCT}\1.0.0.1" "" ""
    WriteRegStr HKCU "${PRODUCT}\keepA" "" ""
    WriteRegStr HKCU "${PRODUCT}\keepB" "" ""
    !insertmacro Start
    ${VV_CleanOldVersion} "keepA" "keepB"
    !insertmacro KeyExists HKCU "${PRODUCT}\1.0.0.1"
    StrCpy $Got2 $Got
    !insertmacro KeyExists HKCU "${PRODUCT}\keepA"
    StrCpy $Got2 "$Got2$Got"
    !insertmacro KeyExists HKCU "${PRODUCT}\keepB"
    StrCpy $Got "$Got2$Got"
    !insertmacro Answer "CleanOldVersion (old, keepA, keepB)" "011"
    DeleteRegKey HKCU "${VENDOR}"

    !insertmacro Start
    ${VV_NeedReboot} $Got
    !insertmacro Answer "NeedReboot without an uninstallation" "0"

    ; UninstallFinish records the time in the 64-bit view even without its window.
    SetRegView 64
    !insertmacro KeyExists HKLM "${VENDOR}"
    SetRegView 32
    ${If} $Got == "0"
      !insertmacro Start
      ${VV_UninstallFinish}
      !insertmacro Finish "UninstallFinish" "${FILLED}"
      !insertmacro Start
      ${VV_NeedReboot} $Got
      !insertmacro Answer "NeedReboot after UninstallFinish" "1"
      SetRegView 64
      DeleteRegKey HKLM "${VENDOR}"
      SetRegView 32
    ${EndIf}
  ${EndIf}
  !insertmacro Start
  ${VV_GetServiceUninstall} $Got
  !insertmacro Answer "GetServiceUninstall" "$APPDATA\vantrime\vantrimeService\Uninstall.exe"

  ; --- processes and folders
  !insertmacro Start
  ${VV_KillProc} "no-such-program.exe"
  !insertmacro Finish "KillProc" "${FILLED}"
  !insertmacro Start
  ${VV_GetProgramDataDir} $Got
  !insertmacro Answer "GetProgramDataDir" "$APPDATA"
  SetShellVarContext current
  !insertmacro Start
  ${VV_GetUserTempPath} $Got
  !insertmacro Answer "GetUserTempPath" "$APPDATA\OrinImeDeluxe"

  ${Done}
SectionEnd
