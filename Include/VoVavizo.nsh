; VoVavizo.nsh: one macro per call a setup or uninstall script makes to the VoVavizo plug-in.
;
;   !include "VoVavizo.nsh"
;   ${VV_Init}                                 ; once, before any other call
;   ${VV_CompareVersion} "$Installed" "2.0.1.1" $0
;
; Contents, in this order:
;   the rules every macro keeps
;   frame: VV_Init, VV_SetRTL, VV_OutPutMyString
;   hooks and the window channel: VV_OnSetup, VV_OnSetupPost, VV_OnUninstall, VV_OnRepair,
;     VV_OnInstallRecSoft, VV_GetCallbackWnd, VV_GetCallbackMsg, VV_PostSteps
;   install window: VV_ShowInstall, VV_SetProgress, VV_InstallFinish, VV_InstallFinishNUI,
;     VV_GetCheckValue, VV_GetInstDir, VV_CreateStartMenuLink
;   recommended software: VV_GetRecSoftUrl, VV_GetRecSoftFileName, VV_GetRecSoftMd5,
;     VV_GetCurrRecSoft, VV_GetNeedCalculateMd5, VV_GoToNextRecSoft, VV_GetSrcSoftID,
;     VV_SetRecSoftUrl, VV_SetSrcRecSoft
;   uninstall window: VV_ShowUnInstall, VV_SetUninstProgress, VV_UninstallFinish
;   versions: VV_CompareVersion
;   channel and package: VV_GetChannelNumber, VV_GetChannelId, VV_GetChannelIdForName,
;     VV_GetPackageId, VV_GetPageType, VV_GetCmdLine, VV_SaveVipNum
;   files: VV_CopyFileTo, VV_CopyFolderTo, VV_DeleteFileNext, VV_DeleteFolderNext,
;     VV_RenameFile, VV_CleanOldFolder
;   system folder: VV_MoveFileToSystemx64, VV_DeleteFileFromSystemx64, VV_GetSytemDir,
;     VV_GetSytemX86Dir
;   shortcuts: VV_SlientCreateStartMenuLink, VV_SlientCreateDesktopLink, VV_DeleteStartMenuLink,
;     VV_DeleteDesktopLink, VV_GetStartMenuPath
;   registry: VV_CleanOldVersion, VV_UninstallServer, VV_DeleteStartkey, VV_NeedReboot,
;     VV_GetServiceUninstall
;   processes and folders: VV_KillProc, VV_GetProgramDataDir, VV_GetUserTempPath
;
; The rules every macro keeps:
;   - Each macro is named after its export, letter for letter (GetSytemDir and
;     SlientCreateDesktopLink are the exports' own spellings).
;   - Arguments are written in the order the export takes them. A result goes into the variable
;     named last; nothing else changes: the stack and every register ($0-$9, $R0-$R9) are as
;     they were, unless you name one of them as a result.
;   - Thread: "any" means whichever thread runs script code: the installer's own thread, or the
;     worker on which the windows run the functions named with VV_OnSetup, VV_OnSetupPost and
;     VV_OnUninstall. "script thread" means only outside those functions (the show calls
;     return when their window closes). See Docs/VoVavizo/threads.md.
;   - Window: which window the export needs, and what it does while that window is not open.
;   - PushInt, PopInt, PushString and PopString are plain C functions for native callers; a
;     script has Push and Pop and needs no macro for them.
;
; Call-line forms, pops and pushes of every export: Docs/VoVavizo/exports.md.

!ifndef VOVAVIZO_NSH
!define VOVAVIZO_NSH

!include LogicLib.nsh

; Codes for VV_GetCheckValue.
!define VV_CHECK_DEFAULT_INPUT 2003   ; install window: "make it the default input method" ticked
!define VV_CHECK_DELETE_PERSONAL 3000 ; uninstall window: "delete personal settings" ticked

; The private window message of the window channel: steps done in wParam, steps in all in lParam.
!define VV_STEPS_MESSAGE 2026

;------------------------------------------------------------------------------------------------
; Frame

; ${VV_Init}
;   Records the engine's stack and services and keeps the module loaded between calls. Call it
;   before every other macro (in .onInit and un.onInit); calling it again is harmless.
;   Pops nothing, pushes nothing. Thread: script thread. Window: none.
!macro VV_Init
  VoVavizo::Init
!macroend
!define VV_Init "!insertmacro VV_Init"

; ${VV_SetRTL} VALUE
;   Takes one number and does nothing else; kept for scripts written for it. The export is
;   reached only by its decorated name. Pops VALUE. Thread: any. Window: none.
!macro VV_SetRTL value
  VoVavizo::?SetRTL@@YAXPAUHWND__@@HPA_WPAPAU_stack_t@@PAUextra_parameters@@@Z "${value}"
!macroend
!define VV_SetRTL "!insertmacro VV_SetRTL"

; ${VV_OutPutMyString} A B
;   Writes "nsis path:A-B" to the debugger output (DebugView, or WINEDEBUG=+debugstr).
;   Pops A, B (259 characters each). Thread: any. Window: none.
!macro VV_OutPutMyString a b
  VoVavizo::OutPutMyString "${a}" "${b}"
!macroend
!define VV_OutPutMyString "!insertmacro VV_OutPutMyString"

;------------------------------------------------------------------------------------------------
; Hooks and the window channel

; The hooks name the script functions the windows run on their worker, by function name:
;   ${VV_OnSetup} InstallFiles        (an uninstaller names un. functions: un.RemoveFiles)
; Each export pops the function's address (GetFunctionAddress); the macro keeps $0 as it was.
; Thread: script thread, before the show call. Window: none.
!macro _VV_Hook export function
  Push $0
  GetFunctionAddress $0 "${function}"
  VoVavizo::${export} $0
  Pop $0
!macroend

; ${VV_OnSetup} FUNCTION: the install function, run first when the user starts the installation.
!macro VV_OnSetup function
  !insertmacro _VV_Hook OnSetup "${function}"
!macroend
!define VV_OnSetup "!insertmacro VV_OnSetup"

; ${VV_OnSetupPost} FUNCTION: run on the same worker after the VV_OnSetup function returned.
!macro VV_OnSetupPost function
  !insertmacro _VV_Hook OnSetupPost "${function}"
!macroend
!define VV_OnSetupPost "!insertmacro VV_OnSetupPost"

; ${VV_OnUninstall} FUNCTION: the uninstall function, run when the user starts the removal.
!macro VV_OnUninstall function
  !insertmacro _VV_Hook OnUninstall "${function}"
!macroend
!define VV_OnUninstall "!insertmacro VV_OnUninstall"

; ${VV_OnRepair} FUNCTION and ${VV_OnInstallRecSoft} FUNCTION: accepted and not run; kept for
; scripts that name these functions.
!macro VV_OnRepair function
  !insertmacro _VV_Hook OnRepair "${function}"
!macroend
!define VV_OnRepair "!insertmacro VV_OnRepair"

!macro VV_OnInstallRecSoft function
  !insertmacro _VV_Hook OnInstallRecSoft "${function}"
!macroend
!define VV_OnInstallRecSoft "!insertmacro VV_OnInstallRecSoft"

; ${VV_GetCallbackWnd} OUT
;   OUT: the install window's handle in decimal, "0" while no install window is open.
;   Pushes one answer. Thread: any (meaningful in the install functions). Window: install.
!macro VV_GetCallbackWnd out
  VoVavizo::GetCallbackWnd
  Pop ${out}
!macroend
!define VV_GetCallbackWnd "!insertmacro VV_GetCallbackWnd"

; ${VV_GetCallbackMsg} OUT
;   OUT: "2026", the message that carries steps to the install window. Pushes one answer.
;   Thread: any. Window: none.
!macro VV_GetCallbackMsg out
  VoVavizo::GetCallbackMsg
  Pop ${out}
!macroend
!define VV_GetCallbackMsg "!insertmacro VV_GetCallbackMsg"

; ${VV_PostSteps} DONE TOTAL
;   Shows DONE * 100 / TOTAL per cent on the installing page. The message is posted with the
;   System plug-in (PostMessageW): the window reads it from its queue, and one delivered with
;   SendMessage is never seen. Nothing is posted while no install window is open, nor for a
;   TOTAL of 0. The page does not switch at 100: VV_InstallFinish does that.
;   Thread: any (meaningful in the install functions). Window: install; without it, nothing.
!macro VV_PostSteps done total
  ; The arguments are taken before any register is borrowed, so $0..$3 may be passed.
  Push "${total}"
  Push "${done}"
  Exch $0
  Exch
  Exch $1
  Push $2
  Push $3
  VoVavizo::GetCallbackWnd
  Pop $2
  VoVavizo::GetCallbackMsg
  Pop $3
  ${If} $2 != "0"
  ${AndIf} $1 != "0"
    System::Call "user32::PostMessageW(p r2, i r3, p r0, p r1)"
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
!macroend
!define VV_PostSteps "!insertmacro VV_PostSteps"

;------------------------------------------------------------------------------------------------
; Install window

; ${VV_ShowInstall} RELEASE
;   Opens the install window and returns when it has closed. RELEASE is the release folder
;   name inside the install folder (the Start-menu shortcut of VV_CreateStartMenuLink points
;   at INSTALLFOLDER\RELEASE\Uninstall.exe). The install button runs the VV_OnSetup and
;   VV_OnSetupPost functions on a worker while the window shows their progress.
;   Pops RELEASE (259 characters). Thread: script thread. Window: opens the install window.
!macro VV_ShowInstall release
  VoVavizo::ShowInstall "${release}"
!macroend
!define VV_ShowInstall "!insertmacro VV_ShowInstall"

; ${VV_SetProgress} PERCENT
;   Moves the installing page's bar and its "45%" label. Does not switch the page at 100.
;   Pops PERCENT. Thread: any (the install functions). Window: install; without it, nothing.
!macro VV_SetProgress percent
  VoVavizo::SetProgress "${percent}"
!macroend
!define VV_SetProgress "!insertmacro VV_SetProgress"

; ${VV_InstallFinish}
;   Shows the finished state with the "安装完成" button; the user's click closes the window and
;   VV_ShowInstall returns. The export takes up to five strings it does not use: the macro
;   gives it five empty ones, so that it cannot take the script's own values off the stack.
;   Thread: any (the install functions). Window: install; without it, nothing.
!macro VV_InstallFinish
  VoVavizo::InstallFinish "" "" "" "" ""
!macroend
!define VV_InstallFinish "!insertmacro VV_InstallFinish"

; ${VV_InstallFinishNUI}
;   The finish of a run without the window: takes the same five unused strings and does nothing
;   else. Thread: any. Window: none.
!macro VV_InstallFinishNUI
  VoVavizo::InstallFinishNUI "" "" "" "" ""
!macroend
!define VV_InstallFinishNUI "!insertmacro VV_InstallFinishNUI"

; ${VV_GetCheckValue} CODE OUT
;   CODE ${VV_CHECK_DEFAULT_INPUT} (2003): OUT "1" when the install window's "设置为默认输入法"
;   is ticked, else "0". CODE ${VV_CHECK_DELETE_PERSONAL} (3000): OUT "1" when the uninstall
;   window's "删除个人配置和个人词库" is ticked, else "0". Any other CODE comes back as itself.
;   Pops CODE, pushes one answer. Thread: any (the window's functions). Window: install for 2003,
;   uninstall for 3000; without it, "0".
!macro VV_GetCheckValue code out
  VoVavizo::GetCheckValue "${code}"
  Pop ${out}
!macroend
!define VV_GetCheckValue "!insertmacro VV_GetCheckValue"

; ${VV_GetInstDir} OUT
;   OUT: the install folder as the window shows it (typed, browsed, or the default
;   PROGRAMFILES\vantrime). Pushes one answer. Thread: any (the install functions).
;   Window: install; without it, the empty text.
!macro VV_GetInstDir out
  VoVavizo::GetInstDir
  Pop ${out}
!macroend
!define VV_GetInstDir "!insertmacro VV_GetInstDir"

; ${VV_CreateStartMenuLink}
;   Makes "卸载Vantri输入法.lnk" in the all-users Start menu, folder Vantri输入法软件\Vantri输入法,
;   pointing at the window's install folder\RELEASE\Uninstall.exe (RELEASE as given to
;   VV_ShowInstall). Pops nothing. Thread: any (the install functions).
;   Window: install; without it, nothing. VV_SlientCreateStartMenuLink takes the folder instead.
!macro VV_CreateStartMenuLink
  VoVavizo::CreateStartMenuLink
!macroend
!define VV_CreateStartMenuLink "!insertmacro VV_CreateStartMenuLink"

;------------------------------------------------------------------------------------------------
; Recommended software: fixed answers, kept for scripts that ask. Thread: any. Window: none.

!macro _VV_Answer export out
  VoVavizo::${export}
  Pop ${out}
!macroend

; ${VV_GetRecSoftUrl} OUT, ${VV_GetRecSoftFileName} OUT, ${VV_GetRecSoftMd5} OUT: the empty text.
!macro VV_GetRecSoftUrl out
  !insertmacro _VV_Answer GetRecSoftUrl ${out}
!macroend
!define VV_GetRecSoftUrl "!insertmacro VV_GetRecSoftUrl"

!macro VV_GetRecSoftFileName out
  !insertmacro _VV_Answer GetRecSoftFileName ${out}
!macroend
!define VV_GetRecSoftFileName "!insertmacro VV_GetRecSoftFileName"

!macro VV_GetRecSoftMd5 out
  !insertmacro _VV_Answer GetRecSoftMd5 ${out}
!macroend
!define VV_GetRecSoftMd5 "!insertmacro VV_GetRecSoftMd5"

; ${VV_GetCurrRecSoft} OUT, ${VV_GetNeedCalculateMd5} OUT, ${VV_GoToNextRecSoft} OUT: "1".
!macro VV_GetCurrRecSoft out
  !insertmacro _VV_Answer GetCurrRecSoft ${out}
!macroend
!define VV_GetCurrRecSoft "!insertmacro VV_GetCurrRecSoft"

!macro VV_GetNeedCalculateMd5 out
  !insertmacro _VV_Answer GetNeedCalculateMd5 ${out}
!macroend
!define VV_GetNeedCalculateMd5 "!insertmacro VV_GetNeedCalculateMd5"

!macro VV_GoToNextRecSoft out
  !insertmacro _VV_Answer GoToNextRecSoft ${out}
!macroend
!define VV_GoToNextRecSoft "!insertmacro VV_GoToNextRecSoft"

; ${VV_GetSrcSoftID} OUT: "7".
!macro VV_GetSrcSoftID out
  !insertmacro _VV_Answer GetSrcSoftID ${out}
!macroend
!define VV_GetSrcSoftID "!insertmacro VV_GetSrcSoftID"

; ${VV_SetRecSoftUrl} URL: pops URL and keeps nothing.
!macro VV_SetRecSoftUrl url
  VoVavizo::SetRecSoftUrl "${url}"
!macroend
!define VV_SetRecSoftUrl "!insertmacro VV_SetRecSoftUrl"

; ${VV_SetSrcRecSoft} NUMBER: pops NUMBER and writes it to the debugger output.
!macro VV_SetSrcRecSoft number
  VoVavizo::SetSrcRecSoft "${number}"
!macroend
!define VV_SetSrcRecSoft "!insertmacro VV_SetSrcRecSoft"

;------------------------------------------------------------------------------------------------
; Uninstall window

; ${VV_ShowUnInstall}
;   Opens the uninstall window (reasons, "开始卸载") and returns when it has closed. "开始卸载"
;   runs the VV_OnUninstall function on a worker. Pops nothing.
;   Thread: script thread. Window: opens the uninstall window.
!macro VV_ShowUnInstall
  VoVavizo::ShowUnInstall
!macroend
!define VV_ShowUnInstall "!insertmacro VV_ShowUnInstall"

; ${VV_SetUninstProgress} PERCENT
;   Moves the uninstalling page's bar. Pops PERCENT. Thread: any (the uninstall function).
;   Window: uninstall; without it, nothing.
!macro VV_SetUninstProgress percent
  VoVavizo::SetUninstProgress "${percent}"
!macroend
!define VV_SetUninstProgress "!insertmacro VV_SetUninstProgress"

; ${VV_UninstallFinish}
;   Records "UninstallTime" (HKLM\Software\Morvane\Vantrime, 64-bit view) for VV_NeedReboot and
;   shows the farewell page; the user's "完成" closes the window. The export takes up to three
;   strings it does not use: the macro gives it three empty ones.
;   Thread: any (the uninstall function). Window: uninstall; without it the time is still
;   recorded.
!macro VV_UninstallFinish
  VoVavizo::UninstallFinish "" "" ""
!macroend
!define VV_UninstallFinish "!insertmacro VV_UninstallFinish"

;------------------------------------------------------------------------------------------------
; Versions. Thread: any. Window: none.

; ${VV_CompareVersion} FIRST SECOND OUT
;   OUT "1": SECOND is newer than FIRST, or FIRST is no four-part version (so nothing valid is
;   installed). OUT "0": FIRST is valid and SECOND is equal, older or no four-part version.
;   Parts compare as numbers: 1.0.0.9 < 1.0.0.10. Pops FIRST, SECOND, pushes one answer.
!macro VV_CompareVersion first second out
  VoVavizo::CompareVersion "${first}" "${second}"
  Pop ${out}
!macroend
!define VV_CompareVersion "!insertmacro VV_CompareVersion"

;------------------------------------------------------------------------------------------------
; Channel and package identification. Pass file names without their folder ($EXEFILE).
; Thread: any. Window: none.

; ${VV_GetChannelNumber} COMMANDLINE FILENAME NUMBER FLAG
;   NUMBER: from a /qudao=N option of COMMANDLINE, else from the markers of FILENAME
;   (vantrime_clN, vantrime_latest, vantrime_we, four digit groups), else empty.
;   FLAG: "1" for an /s option or the vantrime_cl marker, else "0".
;   Pops COMMANDLINE (1,023), FILENAME (259); pushes FLAG, then NUMBER on top.
!macro VV_GetChannelNumber commandline filename number flag
  VoVavizo::GetChannelNumber "${commandline}" "${filename}"
  Pop ${number}
  Pop ${flag}
!macroend
!define VV_GetChannelNumber "!insertmacro VV_GetChannelNumber"

; ${VV_GetChannelId} OUT: "dovev", the fixed channel id.
!macro VV_GetChannelId out
  !insertmacro _VV_Answer GetChannelId ${out}
!macroend
!define VV_GetChannelId "!insertmacro VV_GetChannelId"

; ${VV_GetChannelIdForName} FILENAME OUT: the second "_" piece of the name without its
; extension, or "gw". Pops FILENAME (259), pushes one answer.
!macro VV_GetChannelIdForName filename out
  VoVavizo::GetChannelIdForName "${filename}"
  Pop ${out}
!macroend
!define VV_GetChannelIdForName "!insertmacro VV_GetChannelIdForName"

; ${VV_GetPackageId} FILENAME OUT: the third "_" piece, or the empty text. Pops FILENAME (259).
!macro VV_GetPackageId filename out
  VoVavizo::GetPackageId "${filename}"
  Pop ${out}
!macroend
!define VV_GetPackageId "!insertmacro VV_GetPackageId"

; ${VV_GetPageType} FILENAME OUT: "1" when FILENAME holds "-bamboo_", else "0".
!macro VV_GetPageType filename out
  VoVavizo::GetPageType "${filename}"
  Pop ${out}
!macroend
!define VV_GetPageType "!insertmacro VV_GetPageType"

; ${VV_GetCmdLine} OUT: the installer's own command line from one character into its last
; "sxx" (so it begins "xx"), or the empty text. Pops nothing.
!macro VV_GetCmdLine out
  !insertmacro _VV_Answer GetCmdLine ${out}
!macroend
!define VV_GetCmdLine "!insertmacro VV_GetCmdLine"

; ${VV_SaveVipNum}
;   Writes the VIP number of the installer's own name (between its last "_" and ".exe") as vipid
;   in COMMONAPPDATA\vantrime\OrinImeDeluxe\user\default.ini, section vipinfo. The folder must
;   exist already. Pops nothing, pushes nothing.
!macro VV_SaveVipNum
  VoVavizo::SaveVipNum
!macroend
!define VV_SaveVipNum "!insertmacro VV_SaveVipNum"

;------------------------------------------------------------------------------------------------
; Files and folders. Nothing is pushed and no failure is reported; a path too long for its
; buffer is refused, never cut. Thread: any. Window: none.

; ${VV_CopyFileTo} SOURCE TARGET: copies a file, replacing TARGET.
!macro VV_CopyFileTo source target
  VoVavizo::CopyFileTo "${source}" "${target}"
!macroend
!define VV_CopyFileTo "!insertmacro VV_CopyFileTo"

; ${VV_CopyFolderTo} SOURCE TARGET: a silent shell copy of a file, folder tree or pattern
; ("dir\*"); missing folders are made, existing files replaced.
!macro VV_CopyFolderTo source target
  VoVavizo::CopyFolderTo "${source}" "${target}"
!macroend
!define VV_CopyFolderTo "!insertmacro VV_CopyFolderTo"

; ${VV_DeleteFileNext} PATH: registers a file or empty folder for deletion at the next restart.
!macro VV_DeleteFileNext path
  VoVavizo::DeleteFileNext "${path}"
!macroend
!define VV_DeleteFileNext "!insertmacro VV_DeleteFileNext"

; ${VV_DeleteFolderNext} FOLDER: registers FOLDER's entries, then FOLDER, for deletion at the
; next restart (subfolders are not entered). No trailing backslash.
!macro VV_DeleteFolderNext folder
  VoVavizo::DeleteFolderNext "${folder}"
!macroend
!define VV_DeleteFolderNext "!insertmacro VV_DeleteFolderNext"

; ${VV_RenameFile} PATH: moves a file that may be in use aside (a.dll -> a1.tmp) and registers
; the moved copy for deletion at restart, so PATH is free for the new file at once.
!macro VV_RenameFile path
  VoVavizo::RenameFile "${path}"
!macroend
!define VV_RenameFile "!insertmacro VV_RenameFile"

; ${VV_CleanOldFolder} KEEP1 KEEP2: empties C:\ProgramData\vantrime\vantrime\ except the folders
; KEEP1, KEEP2 and "user" (exact names).
!macro VV_CleanOldFolder keep1 keep2
  VoVavizo::CleanOldFolder "${keep1}" "${keep2}"
!macroend
!define VV_CleanOldFolder "!insertmacro VV_CleanOldFolder"

;------------------------------------------------------------------------------------------------
; System folder. Thread: any. Window: none.

; ${VV_MoveFileToSystemx64} FOLDER: copies vantrime.ime, libcurl.dll and DeRovuvuvidoVidiri.dll
; from FOLDER into the native system folder (WOW64 redirection off for the call); a file already
; there is moved aside and deleted at restart. FOLDER without a trailing backslash.
!macro VV_MoveFileToSystemx64 folder
  VoVavizo::MoveFileToSystemx64 "${folder}"
!macroend
!define VV_MoveFileToSystemx64 "!insertmacro VV_MoveFileToSystemx64"

; ${VV_DeleteFileFromSystemx64}: deletes vantrime.ime from the native system folder, or moves it
; aside for deletion at restart while it is in use. The two libraries stay.
!macro VV_DeleteFileFromSystemx64
  VoVavizo::DeleteFileFromSystemx64
!macroend
!define VV_DeleteFileFromSystemx64 "!insertmacro VV_DeleteFileFromSystemx64"

; ${VV_GetSytemDir} OUT: the system folder as this 32-bit module names it.
!macro VV_GetSytemDir out
  !insertmacro _VV_Answer GetSytemDir ${out}
!macroend
!define VV_GetSytemDir "!insertmacro VV_GetSytemDir"

; ${VV_GetSytemX86Dir} OUT: the 32-bit system folder.
!macro VV_GetSytemX86Dir out
  !insertmacro _VV_Answer GetSytemX86Dir ${out}
!macroend
!define VV_GetSytemX86Dir "!insertmacro VV_GetSytemX86Dir"

;------------------------------------------------------------------------------------------------
; Shortcuts (all-users Start menu and desktop). Thread: any. Window: none.

; ${VV_SlientCreateStartMenuLink} FOLDER: "卸载Vantri输入法.lnk" in Vantri输入法软件\Vantri输入法,
; pointing at FOLDER\Uninstall.exe.
!macro VV_SlientCreateStartMenuLink folder
  VoVavizo::SlientCreateStartMenuLink "${folder}"
!macroend
!define VV_SlientCreateStartMenuLink "!insertmacro VV_SlientCreateStartMenuLink"

; ${VV_SlientCreateDesktopLink} RELEASE: "Vantri输入法设置程序.lnk" on the desktop, pointing at
; COMMONAPPDATA\vantrime\vantrime\RELEASE\bin\VantrimeSetting.exe.
!macro VV_SlientCreateDesktopLink release
  VoVavizo::SlientCreateDesktopLink "${release}"
!macroend
!define VV_SlientCreateDesktopLink "!insertmacro VV_SlientCreateDesktopLink"

; ${VV_DeleteStartMenuLink}: deletes the folder Vantri输入法软件\Vantri输入法 with all in it.
!macro VV_DeleteStartMenuLink
  VoVavizo::DeleteStartMenuLink
!macroend
!define VV_DeleteStartMenuLink "!insertmacro VV_DeleteStartMenuLink"

; ${VV_DeleteDesktopLink}: deletes Vantri输入法设置程序.lnk from the desktop.
!macro VV_DeleteDesktopLink
  VoVavizo::DeleteDesktopLink
!macroend
!define VV_DeleteDesktopLink "!insertmacro VV_DeleteDesktopLink"

; ${VV_GetStartMenuPath} OUT: the outer folder PROGRAMS\Vantri输入法软件 (no trailing backslash).
!macro VV_GetStartMenuPath out
  !insertmacro _VV_Answer GetStartMenuPath ${out}
!macroend
!define VV_GetStartMenuPath "!insertmacro VV_GetStartMenuPath"

;------------------------------------------------------------------------------------------------
; Registry upkeep and the reboot check. Thread: any. Window: none.

; ${VV_CleanOldVersion} KEEP1 KEEP2: deletes the subkeys of HKCU\Software\Morvane\Vantrime except
; KEEP1 and KEEP2 (exact names).
!macro VV_CleanOldVersion keep1 keep2
  VoVavizo::CleanOldVersion "${keep1}" "${keep2}"
!macroend
!define VV_CleanOldVersion "!insertmacro VV_CleanOldVersion"

; ${VV_UninstallServer} OUT
;   OUT "1": HKLM\Software\Morvane\Vantrime (the 32-bit view) has two subkeys or more; "0": one
;   or none; the empty text: the key cannot be opened. The export takes two strings it does not
;   use and pushes nothing when the key cannot be opened, so the macro hands it two empty ones
;   and a marker below them, and takes the marker away again.
!macro VV_UninstallServer out
  Push "VoVavizo:no-key"
  VoVavizo::UninstallServer "" ""
  Pop ${out}
  ${If} ${out} == "VoVavizo:no-key"
    StrCpy ${out} ""
  ${Else}
    Exch ${out}
    Pop ${out}
  ${EndIf}
!macroend
!define VV_UninstallServer "!insertmacro VV_UninstallServer"

; ${VV_DeleteStartkey} PATH: deletes HKLM\PATH (32-bit view) when it has no subkeys.
!macro VV_DeleteStartkey path
  VoVavizo::DeleteStartkey "${path}"
!macroend
!define VV_DeleteStartkey "!insertmacro VV_DeleteStartkey"

; ${VV_NeedReboot} OUT: "1" when an uninstallation recorded its time and Windows has not been
; shut down since; else "0".
!macro VV_NeedReboot out
  !insertmacro _VV_Answer NeedReboot ${out}
!macroend
!define VV_NeedReboot "!insertmacro VV_NeedReboot"

; ${VV_GetServiceUninstall} OUT: COMMONAPPDATA\vantrime\vantrimeService\Uninstall.exe, whether or
; not it exists. The export takes one string it does not use: the macro gives it an empty one.
!macro VV_GetServiceUninstall out
  VoVavizo::GetServiceUninstall ""
  Pop ${out}
!macroend
!define VV_GetServiceUninstall "!insertmacro VV_GetServiceUninstall"

;------------------------------------------------------------------------------------------------
; Processes and special folders. Thread: any. Window: none.

; ${VV_KillProc} NAME: ends every process whose file name is NAME ("abc.exe", case ignored).
!macro VV_KillProc name
  VoVavizo::KillProc "${name}"
!macroend
!define VV_KillProc "!insertmacro VV_KillProc"

; ${VV_GetProgramDataDir} OUT: the all-users application data folder.
!macro VV_GetProgramDataDir out
  !insertmacro _VV_Answer GetProgramDataDir ${out}
!macroend
!define VV_GetProgramDataDir "!insertmacro VV_GetProgramDataDir"

; ${VV_GetUserTempPath} OUT: the user's roaming application data folder + "OrinImeDeluxe".
!macro VV_GetUserTempPath out
  !insertmacro _VV_Answer GetUserTempPath ${out}
!macroend
!define VV_GetUserTempPath "!insertmacro VV_GetUserTempPath"

!endif ; VOVAVIZO_NSH
