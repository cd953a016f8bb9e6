; Channel and package identification through the real engine: fixed arguments checked here,
; the installer's own name and command line reported as notes for channel.py to judge.
!include "check.nsh"
Name "channel"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
SilentInstall silent

!macro ChannelCase commandLine fileName number flag
  VoVavizo::GetChannelNumber "${commandLine}" "${fileName}"
  Pop $0
  Pop $1
  ${CheckEq} "GetChannelNumber [${commandLine}] ${fileName} number" $0 "${number}"
  ${CheckEq} "GetChannelNumber [${commandLine}] ${fileName} flag" $1 "${flag}"
  ${CheckSentinel} "GetChannelNumber ${fileName}"
  Push "sentinel"
!macroend

!macro NameCase export fileName want
  VoVavizo::${export} "${fileName}"
  Pop $0
  ${CheckEq} "${export} ${fileName}" $0 "${want}"
  ${CheckSentinel} "${export} ${fileName}"
  Push "sentinel"
!macroend

Section
  ${StartResults}
  Push "sentinel"
  VoVavizo::Init
  !insertmacro ChannelCase "setup.exe /QUDAO=Abc" "vantrime_latest.exe" "abc" "0"
  !insertmacro ChannelCase "setup.exe /qudao=77 /s" "x.exe" "77" "1"
  !insertmacro ChannelCase "setup.exe /qudao=11 /qudao=" "vantrime_cl5566_full.exe" "5566_full" "1"
  !insertmacro ChannelCase "setup.exe /s" "vantrime_latest.exe" "251001" "0"
  !insertmacro ChannelCase "" "vantrime_weekly.exe" "251000" "0"
  !insertmacro ChannelCase "" "Vantrime_latest.exe" "" "0"
  !insertmacro ChannelCase "" "setup_2024_0601_0001.exe" "250000" "0"
  !insertmacro ChannelCase "" "setup_2024_06a1_0001.exe" "" "0"
  !insertmacro NameCase GetChannelIdForName "vantrime_ch042_pk7.exe" "ch042"
  !insertmacro NameCase GetChannelIdForName "vantrime__ch042.exe" "ch042"
  !insertmacro NameCase GetChannelIdForName "vantrime.exe" "gw"
  !insertmacro NameCase GetPackageId "vantrime_ch042_pk7.exe" "pk7"
  !insertmacro NameCase GetPackageId "vantrime.exe" ""
  !insertmacro NameCase GetPageType "vantrime-bamboo_3.exe" "1"
  !insertmacro NameCase GetPageType "vantrime_bamboo_3.exe" "0"
  VoVavizo::GetChannelId
  Pop $0
  ${CheckEq} "GetChannelId" $0 "dovev"
  ${CheckSentinel} "GetChannelId"

  ; What the installer learns about itself, as a setup script asks it.
  VoVavizo::GetChannelNumber $CMDLINE $EXEFILE
  Pop $0
  Pop $1
  ${Note} "channel=[$0]"
  ${Note} "flag=[$1]"
  VoVavizo::GetChannelIdForName $EXEFILE
  Pop $0
  ${Note} "channelid=[$0]"
  VoVavizo::GetPackageId $EXEFILE
  Pop $0
  ${Note} "packageid=[$0]"
  VoVavizo::GetPageType $EXEFILE
  Pop $0
  ${Note} "pagetype=[$0]"
  VoVavizo::GetCmdLine
  Pop $0
  ${Note} "cmdline=[$0]"

  Push "sentinel"
  VoVavizo::SaveVipNum
  ${CheckSentinel} "SaveVipNum"
  VoVavizo::GetProgramDataDir
  Pop $R0
  ClearErrors
  ReadINIStr $0 "$R0\vantrime\OrinImeDeluxe\user\default.ini" "vipinfo" "vipid"
  ${If} ${Errors}
    ${Note} "vip=<none>"
  ${Else}
    ${Note} "vip=[$0]"
  ${EndIf}
  ${Done}
SectionEnd
