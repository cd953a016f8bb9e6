; The demo's hooks into the example setup program (tools/demo.py builds
; examples/setup/vantrime_setup.nsi with -DDEMO_HOOKS=this file -DDEMO_FOLDER=FOLDER).
;
; Included after VoVavizo.nsh, it wraps five of the header's macros and changes nothing they
; do; around them it
;   - writes FOLDER\services.txt (UTF-16) before the install window opens: what the module's
;     service exports answer for this setup program;
;   - appends a word to FOLDER\events.txt at each page the demo photographs: installing,
;     finished, uninstalling, uninstalled;
;   - with -DDEMO_PAUSE (the demo without a display), holds the install worker at its fourth
;     step until FOLDER\release.txt exists, and the uninstall worker at 50 per cent until
;     FOLDER\release-uninstall.txt exists (a minute at most), so that the progress pages can be
;     photographed.
; Every register it borrows is put back.

!ifndef DEMO_FOLDER
  !error "DEMO_HOOKS needs DEMO_FOLDER, the folder of the demo's events and report"
!endif

!macro _DemoEvent word
  Push $R9
  FileOpen $R9 "${DEMO_FOLDER}\events.txt" a
  FileSeek $R9 0 END
  FileWrite $R9 "${word}$\r$\n"
  FileClose $R9
  Pop $R9
!macroend

!macro _DemoHold release
  !ifdef DEMO_PAUSE
    Push $R9
    StrCpy $R9 0
    ${Do}
      ${If} ${FileExists} "${DEMO_FOLDER}\${release}"
        ${Break}
      ${EndIf}
      Sleep 100
      IntOp $R9 $R9 + 1
    ${LoopUntil} $R9 >= 600
    Pop $R9
  !endif
!macroend

!macro _DemoLine text
  FileWriteUTF16LE $R9 "${text}$\r$\n"
!macroend

; The service exports, asked from the setup's script thread before the window opens.
!macro _DemoServices
  Push $R9
  Push $0
  Push $1
  FileOpen $R9 "${DEMO_FOLDER}\services.txt" w
  FileWriteWord $R9 0xFEFF
  !insertmacro _DemoLine "setup program: $EXEFILE, command line: $CMDLINE"
  ${VV_CompareVersion} "3.1.0.1024" "3.1.0.1100" $0
  !insertmacro _DemoLine "CompareVersion 3.1.0.1024 3.1.0.1100 -> $0"
  ${VV_CompareVersion} "3.1.0.1100" "3.1.0.1024" $0
  !insertmacro _DemoLine "CompareVersion 3.1.0.1100 3.1.0.1024 -> $0"
  ${VV_CompareVersion} "3.1.0" "3.1.0.0" $0
  !insertmacro _DemoLine "CompareVersion 3.1.0 3.1.0.0 -> $0"
  ${VV_GetChannelNumber} $CMDLINE $EXEFILE $0 $1
  !insertmacro _DemoLine "GetChannelNumber -> number '$0', flag $1"
  ${VV_GetChannelId} $0
  !insertmacro _DemoLine "GetChannelId -> $0"
  ${VV_GetChannelIdForName} $EXEFILE $0
  ${VV_GetPackageId} $EXEFILE $1
  !insertmacro _DemoLine "GetChannelIdForName, GetPackageId ($EXEFILE) -> $0, $1"
  ${VV_GetPageType} "vantrime-bamboo_3.exe" $0
  !insertmacro _DemoLine "GetPageType vantrime-bamboo_3.exe -> $0"
  ${VV_GetSytemDir} $0
  ${VV_GetSytemX86Dir} $1
  !insertmacro _DemoLine "GetSytemDir -> $0, GetSytemX86Dir -> $1"
  ${VV_GetProgramDataDir} $0
  ${VV_GetUserTempPath} $1
  !insertmacro _DemoLine "GetProgramDataDir -> $0, GetUserTempPath -> $1"
  ${VV_GetStartMenuPath} $0
  !insertmacro _DemoLine "GetStartMenuPath -> $0"
  ${VV_NeedReboot} $0
  !insertmacro _DemoLine "NeedReboot -> $0"
  FileClose $R9
  Pop $1
  Pop $0
  Pop $R9
!macroend

!macro _DemoOnSetup function
  !insertmacro _DemoServices
  !insertmacro VV_OnSetup "${function}"
!macroend
!undef VV_OnSetup
!define VV_OnSetup "!insertmacro _DemoOnSetup"

!macro _DemoPostSteps done total
  !insertmacro VV_PostSteps "${done}" "${total}"
  ${If} "${done}" == 4
    !insertmacro _DemoEvent installing
    !insertmacro _DemoHold release.txt
  ${EndIf}
!macroend
!undef VV_PostSteps
!define VV_PostSteps "!insertmacro _DemoPostSteps"

!macro _DemoInstallFinish
  !insertmacro VV_InstallFinish
  !insertmacro _DemoEvent finished
!macroend
!undef VV_InstallFinish
!define VV_InstallFinish "!insertmacro _DemoInstallFinish"

!macro _DemoSetUninstProgress percent
  !insertmacro VV_SetUninstProgress "${percent}"
  ${If} "${percent}" == 50
    !insertmacro _DemoEvent uninstalling
    !insertmacro _DemoHold release-uninstall.txt
  ${EndIf}
!macroend
!undef VV_SetUninstProgress
!define VV_SetUninstProgress "!insertmacro _DemoSetUninstProgress"

!macro _DemoUninstallFinish
  !insertmacro VV_UninstallFinish
  !insertmacro _DemoEvent uninstalled
!macroend
!undef VV_UninstallFinish
!define VV_UninstallFinish "!insertmacro _DemoUninstallFinish"
