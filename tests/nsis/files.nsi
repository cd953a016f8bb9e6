; The file and system-folder exports through the real engine. The hook (files.py) lays out the
; fixtures under $EXEDIR\work and checks the files and the restart list from outside; the
; script checks only what it can see itself: the stack and the two folder queries.
!include "check.nsh"
!include "FileFunc.nsh"
Name "files"
OutFile "${OUT_FILE}"
RequestExecutionLevel admin
SilentInstall silent

!macro CheckSameText name got want
  ${If} "${got}" == "${want}"
    !insertmacro _ResultLine "ok ${name}"
  ${Else}
    !insertmacro _ResultLine "FAIL ${name}: got [${got}] want [${want}]"
  ${EndIf}
!macroend

Section
  ${StartResults}
  VoVavizo::Init
  StrCpy $R0 "$EXEDIR\work"
  ${GetParameters} $R1
  ${GetOptions} $R1 "/phase=" $R2

  ${If} $R2 == "remove"
    Push "sentinel"
    VoVavizo::DeleteFileFromSystemx64
    ${CheckSentinel} "DeleteFileFromSystemx64"
    ${Done}
    Return
  ${EndIf}

  Push "sentinel"
  VoVavizo::CopyFileTo "$R0\source.txt" "$R0\target.txt"
  ${CheckSentinel} "CopyFileTo"
  Push "sentinel"
  VoVavizo::CopyFolderTo "$R0\tree" "$R0\tree-copy"
  ${CheckSentinel} "CopyFolderTo"
  Push "sentinel"
  VoVavizo::DeleteFileNext "$R0\one.dll"
  ${CheckSentinel} "DeleteFileNext"
  Push "sentinel"
  VoVavizo::DeleteFolderNext "$R0\old"
  ${CheckSentinel} "DeleteFolderNext"
  Push "sentinel"
  VoVavizo::DeleteFolderNext ""
  ${CheckSentinel} "DeleteFolderNext empty"
  Push "sentinel"
  VoVavizo::RenameFile "$R0\a.dll"
  ${CheckSentinel} "RenameFile"
  Push "sentinel"
  VoVavizo::CleanOldFolder "2.0.0.1" "2.0.0.2"
  ${CheckSentinel} "CleanOldFolder"
  Push "sentinel"
  VoVavizo::MoveFileToSystemx64 "$R0\ime"
  ${CheckSentinel} "MoveFileToSystemx64"

  Push "sentinel"
  VoVavizo::GetSytemDir
  Pop $0
  ${CheckSentinel} "GetSytemDir"
  !insertmacro CheckSameText "GetSytemDir" $0 $SYSDIR
  Push "sentinel"
  VoVavizo::GetSytemX86Dir
  Pop $1
  ${CheckSentinel} "GetSytemX86Dir"
  !insertmacro CheckSameText "GetSytemX86Dir" $1 "$WINDIR\syswow64"
  ${Done}
SectionEnd
