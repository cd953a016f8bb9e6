; Shortcuts through the real engine. Built twice (see shortcuts.py): PHASE=make makes the
; Start-menu and desktop links, PHASE=delete removes them; the hook reads the .lnk files from
; outside between the two runs.
!include "check.nsh"
Name "shortcuts"
OutFile "${OUT_FILE}"
RequestExecutionLevel admin
SilentInstall silent

!define OUTER_NAME "Vantri输入法软件"
!define INNER_NAME "Vantri输入法"
!define UNINSTALL_LINK "卸载Vantri输入法.lnk"
!define SETTINGS_LINK "Vantri输入法设置程序.lnk"

!macro CheckExists name path want
  StrCpy $R8 "0"
  IfFileExists "${path}" 0 +2
    StrCpy $R8 "1"
  ${CheckEq} "${name}" $R8 "${want}"
!macroend
!define CheckExists "!insertmacro CheckExists"

Section
  ${StartResults}
  SetShellVarContext all
  VoVavizo::Init

  Push "sentinel"
  VoVavizo::GetStartMenuPath
  Pop $0
  ${CheckEq} "GetStartMenuPath" $0 "$SMPROGRAMS\${OUTER_NAME}"
  ${CheckSentinel} "GetStartMenuPath"
  StrCpy $1 "$0\${INNER_NAME}"
  ${Note} "startmenu $0"
  ${Note} "desktop $DESKTOP"
  ${Note} "appdata $APPDATA"
  ${Note} "exedir $EXEDIR"

!if "${PHASE}" == "make"
  ; A release name of 100 characters does not fit its buffer: no link at all, not one to a
  ; cut name.
  Push "sentinel"
  VoVavizo::SlientCreateDesktopLink "2.0.0.1xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
  ${CheckSentinel} "SlientCreateDesktopLink over-long"
  ${CheckExists} "no desktop link for an over-long name" "$DESKTOP\${SETTINGS_LINK}" "0"

  Push "sentinel"
  VoVavizo::SlientCreateStartMenuLink "$EXEDIR\app\2.0.0.1\"
  ${CheckSentinel} "SlientCreateStartMenuLink"
  ${CheckExists} "uninstall link made" "$1\${UNINSTALL_LINK}" "1"
  ; Made again for the next release: the hook finds this one's target.
  Push "sentinel"
  VoVavizo::SlientCreateStartMenuLink "$EXEDIR\app\2.0.0.2"
  ${CheckSentinel} "SlientCreateStartMenuLink again"

  Push "sentinel"
  VoVavizo::SlientCreateDesktopLink "2.0.0.2"
  ${CheckSentinel} "SlientCreateDesktopLink"
  ${CheckExists} "settings link made" "$DESKTOP\${SETTINGS_LINK}" "1"

  ; Something else in each Start-menu folder, for the delete phase.
  FileOpen $2 "$1\extra.txt" w
  FileClose $2
  FileOpen $2 "$0\keep.txt" w
  FileClose $2
!else
  Push "sentinel"
  VoVavizo::DeleteStartMenuLink
  ${CheckSentinel} "DeleteStartMenuLink"
  ${CheckExists} "inner folder gone" "$1\*.*" "0"
  ${CheckExists} "outer folder kept" "$0\keep.txt" "1"

  Push "sentinel"
  VoVavizo::DeleteDesktopLink
  ${CheckSentinel} "DeleteDesktopLink"
  ${CheckExists} "settings link gone" "$DESKTOP\${SETTINGS_LINK}" "0"
  ; Nothing left to delete: nothing happens.
  Push "sentinel"
  VoVavizo::DeleteDesktopLink
  ${CheckSentinel} "DeleteDesktopLink when absent"
!endif
  ${Done}
SectionEnd
