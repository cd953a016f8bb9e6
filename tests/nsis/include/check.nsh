; Result reporting for the installers the nsis tests build. Every check writes one line to
; results.txt beside the installer (UTF-16LE), "ok <name>" or "FAIL <name>: ...", and the
; script ends with ${Done}; the test runner fails a run with any FAIL line or without "done".
!ifndef VOVAVIZO_CHECK_NSH
!define VOVAVIZO_CHECK_NSH

Unicode true
!addplugindir /x86-unicode "${PLUGIN_DIR}"
!include LogicLib.nsh

Var ResultsFile

!macro _ResultLine text
  FileWriteUTF16LE $ResultsFile "${text}$\r$\n"
!macroend

!macro StartResults
  FileOpen $ResultsFile "$EXEDIR\results.txt" w
  FileWriteWord $ResultsFile 0xFEFF
!macroend
!define StartResults "!insertmacro StartResults"

; ${CheckEq} name got want
!macro CheckEq name got want
  ${If} "${got}" S== "${want}"
    !insertmacro _ResultLine "ok ${name}"
  ${Else}
    !insertmacro _ResultLine "FAIL ${name}: got [${got}] want [${want}]"
  ${EndIf}
!macroend
!define CheckEq "!insertmacro CheckEq"

; ${Note} text: a line the runner prints but does not judge.
!macro Note text
  !insertmacro _ResultLine "note ${text}"
!macroend
!define Note "!insertmacro Note"

; Checks that the value on top of the stack is the sentinel pushed before a call, so an export
; took exactly its arguments and left exactly its results.
!macro CheckSentinel name
  Pop $R9
  ${CheckEq} "${name} stack" $R9 "sentinel"
!macroend
!define CheckSentinel "!insertmacro CheckSentinel"

!macro Done
  !insertmacro _ResultLine "done"
  FileClose $ResultsFile
!macroend
!define Done "!insertmacro Done"

!endif
