; The stock Modern UI 2 installer the skinned install window is measured against: a welcome page
; and an install page, as MUI2.nsh gives them with no change. The benchmark times it from launch
; until its first page is on the screen.
Unicode true
!include MUI2.nsh
Name "Mui2Bench"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
InstallDir "$TEMP\mui2bench"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section
SectionEnd
