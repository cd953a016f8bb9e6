; The launch benchmark's installer: a setup program that opens the module's install window at
; once, as a real one does (silent, so the engine shows no window of its own), and waits in it.
; With /DFLOOR the same installer shows the floor plug-in's one layered window of one colour
; instead: what any skinned first window costs at the least.
Unicode true
Name "LaunchBench"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
SilentInstall silent
!addplugindir /x86-unicode "${PLUGIN_DIR}"
!ifdef FLOOR
!addplugindir /x86-unicode "${BUILD}/bench-plugins"
!endif

Function Setup
FunctionEnd

Section
!ifdef FLOOR
  floor_window::Show
!else
  VoVavizo::Init
  GetFunctionAddress $0 Setup
  VoVavizo::OnSetup $0
  VoVavizo::ShowInstall "2.0.0.1"
!endif
SectionEnd
