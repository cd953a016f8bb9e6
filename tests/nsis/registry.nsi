; Registry upkeep, the reboot check and the folder getters through the real engine, with the
; script's own registry commands in the view each export reads. The product keys must be absent
; at the start; the script removes everything it made.
!include "check.nsh"
Name "registry"
OutFile "${OUT_FILE}"
RequestExecutionLevel admin
SilentInstall silent

!define PRODUCT "Software\Morvane\Vantrime"
!define VENDOR "Software\Morvane"

Var Remaining
Var VendorUser
Var Vendor32
Var Vendor64

; $Remaining: the subkeys of ROOT\KEY in enumeration order, joined with ","
!macro ListSubkeys root key
  StrCpy $Remaining ""
  StrCpy $R2 0
  ${Do}
    EnumRegKey $R3 ${root} "${key}" $R2
    ${If} $R3 == ""
      ${Break}
    ${EndIf}
    ${If} $Remaining == ""
      StrCpy $Remaining $R3
    ${Else}
      StrCpy $Remaining "$Remaining,$R3"
    ${EndIf}
    IntOp $R2 $R2 + 1
  ${Loop}
!macroend

; $R4: "1" when ROOT\KEY exists in the current view (the engine sets the error flag only when
; the key cannot be opened, not when it has no subkey)
!macro KeyExists root key
  ClearErrors
  EnumRegKey $R4 ${root} "${key}" 0
  ${If} ${Errors}
    StrCpy $R4 "0"
  ${Else}
    StrCpy $R4 "1"
  ${EndIf}
!macroend

!macro NeedRebootCase name want
  VoVavizo::NeedReboot
  Pop $0
  ${CheckEq} "NeedReboot ${name}" $0 "${want}"
  ${CheckSentinel} "NeedReboot ${name}"
  Push "sentinel"
!macroend

Section
  ${StartResults}
  Push "sentinel"
  VoVavizo::Init

  !insertmacro KeyExists HKCU "${PRODUCT}"
  StrCpy $R5 $R4
  SetRegView 32
  !insertmacro KeyExists HKLM "${PRODUCT}"
  StrCpy $R5 "$R5$R4"
  SetRegView 64
  !insertmacro KeyExists HKLM "${PRODUCT}"
  StrCpy $R5 "$R5$R4"
  ${CheckEq} "product keys absent at the start" $R5 "000"
  ${If} $R5 != "000"
    ${Done}
    Return
  ${EndIf}
  !insertmacro KeyExists HKCU "${VENDOR}"
  StrCpy $VendorUser $R4
  SetRegView 32
  !insertmacro KeyExists HKLM "${VENDOR}"
  StrCpy $Vendor32 $R4
  SetRegView 64
  !insertmacro KeyExists HKLM "${VENDOR}"
  StrCpy $Vendor64 $R4

  ; CleanOldVersion: the user's old version keys go, the two named ones and a key with
  ; subkeys stay.
  SetRegView 32
  WriteRegStr HKCU "${PRODUCT}\1.0.0.5" "" "old"
  WriteRegStr HKCU "${PRODUCT}\2.0.0.1" "" "kept"
  WriteRegStr HKCU "${PRODUCT}\2.0.0.2" "" "kept"
  WriteRegStr HKCU "${PRODUCT}\3.0.0.0" "" "old"
  WriteRegStr HKCU "${PRODUCT}\abc" "" "old"
  WriteRegStr HKCU "${PRODUCT}\busy\child" "" "old"
  VoVavizo::CleanOldVersion "2.0.0.1" "2.0.0.2"
  ${CheckSentinel} "CleanOldVersion"
  Push "sentinel"
  !insertmacro ListSubkeys HKCU "${PRODUCT}"
  ${CheckEq} "CleanOldVersion remaining" $Remaining "2.0.0.1,2.0.0.2,busy"
  WriteRegStr HKCU "${PRODUCT}\abc" "" "old"
  VoVavizo::CleanOldVersion "ABC" "busy"
  ${CheckSentinel} "CleanOldVersion ABC"
  Push "sentinel"
  !insertmacro ListSubkeys HKCU "${PRODUCT}"
  ${CheckEq} "CleanOldVersion spares case by case" $Remaining "busy"

  ; UninstallServer counts the machine key of the 32-bit view, where the engine writes by
  ; default; no key: nothing pushed.
  VoVavizo::UninstallServer "a" "b"
  ${CheckSentinel} "UninstallServer without a key"
  Push "sentinel"
  SetRegView 64
  WriteRegStr HKLM "${PRODUCT}\a64" "" ""
  WriteRegStr HKLM "${PRODUCT}\b64" "" ""
  SetRegView 32
  WriteRegStr HKLM "${PRODUCT}\one" "" ""
  VoVavizo::UninstallServer "a" "b"
  Pop $0
  ${CheckEq} "UninstallServer one subkey" $0 "0"
  ${CheckSentinel} "UninstallServer one subkey"
  Push "sentinel"
  WriteRegStr HKLM "${PRODUCT}\two" "" ""
  VoVavizo::UninstallServer "a" "b"
  Pop $0
  ${CheckEq} "UninstallServer two subkeys" $0 "1"
  ${CheckSentinel} "UninstallServer two subkeys"
  Push "sentinel"

  ; DeleteStartkey deletes in the 32-bit view only, and only a key without subkeys.
  WriteRegStr HKLM "${PRODUCT}\StartKey" "v" "1"
  WriteRegStr HKLM "${PRODUCT}\Parent\child" "v" "1"
  SetRegView 64
  WriteRegStr HKLM "${PRODUCT}\StartKey64" "v" "1"
  VoVavizo::DeleteStartkey "${PRODUCT}\StartKey64"
  ${CheckSentinel} "DeleteStartkey 64"
  Push "sentinel"
  ReadRegStr $0 HKLM "${PRODUCT}\StartKey64" "v"
  ${CheckEq} "DeleteStartkey leaves the 64-bit view" $0 "1"
  SetRegView 32
  VoVavizo::DeleteStartkey "${PRODUCT}\StartKey"
  ${CheckSentinel} "DeleteStartkey"
  Push "sentinel"
  !insertmacro KeyExists HKLM "${PRODUCT}\StartKey"
  ${CheckEq} "DeleteStartkey deleted" $R4 "0"
  VoVavizo::DeleteStartkey "${PRODUCT}\Parent"
  ${CheckSentinel} "DeleteStartkey with subkeys"
  Push "sentinel"
  ReadRegStr $0 HKLM "${PRODUCT}\Parent\child" "v"
  ${CheckEq} "DeleteStartkey leaves a key with subkeys" $0 "1"

  ; NeedReboot reads the uninstall time from the 64-bit view. The times chosen lie before or
  ; after any shutdown time, so Windows' own value is never touched.
  !insertmacro NeedRebootCase "without an uninstall time" "0"
  SetRegView 32
  WriteRegBin HKLM "${PRODUCT}" "UninstallTime" "FFFFFFFFFFFFFF7F"
  !insertmacro NeedRebootCase "with the time in the 32-bit view only" "0"
  SetRegView 64
  WriteRegBin HKLM "${PRODUCT}" "UninstallTime" "FFFFFFFFFFFFFF7F"
  !insertmacro NeedRebootCase "after the last shutdown" "1"
  WriteRegBin HKLM "${PRODUCT}" "UninstallTime" "0000000000000000"
  !insertmacro NeedRebootCase "before any shutdown" "0"
  WriteRegBin HKLM "${PRODUCT}" "UninstallTime" "FFFFFFFFFFFFFF7F00"
  !insertmacro NeedRebootCase "with nine bytes" "0"

  ; The folders.
  VoVavizo::GetProgramDataDir
  Pop $R0
  SetShellVarContext all
  ${CheckEq} "GetProgramDataDir" $R0 "$APPDATA"
  SetShellVarContext current
  ${CheckSentinel} "GetProgramDataDir"
  Push "sentinel"
  VoVavizo::GetServiceUninstall "unused"
  Pop $0
  ${CheckEq} "GetServiceUninstall" $0 "$R0\vantrime\vantrimeService\Uninstall.exe"
  ${CheckSentinel} "GetServiceUninstall"
  Push "sentinel"
  VoVavizo::GetUserTempPath
  Pop $0
  ${CheckEq} "GetUserTempPath" $0 "$APPDATA\OrinImeDeluxe"
  ${CheckSentinel} "GetUserTempPath"

  ; Leave the machine as it was.
  DeleteRegKey HKCU "${PRODUCT}"
  ${If} $VendorUser == "0"
    DeleteRegKey /ifempty HKCU "${VENDOR}"
  ${EndIf}
  SetRegView 32
  DeleteRegKey HKLM "${PRODUCT}"
  ${If} $Vendor32 == "0"
    DeleteRegKey /ifempty HKLM "${VENDOR}"
  ${EndIf}
  !insertmacro KeyExists HKLM "${VENDOR}"
  StrCpy $R5 $R4
  SetRegView 64
  DeleteRegKey HKLM "${PRODUCT}"
  ${If} $Vendor64 == "0"
    DeleteRegKey /ifempty HKLM "${VENDOR}"
  ${EndIf}
  !insertmacro KeyExists HKLM "${VENDOR}"
  StrCpy $R5 "$R5$R4"
  !insertmacro KeyExists HKCU "${VENDOR}"
  ${CheckEq} "vendor keys as found" "$R5$R4" "$Vendor32$Vendor64$VendorUser"
  ${Done}
SectionEnd
