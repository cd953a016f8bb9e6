# The module itself: VoVavizo.dll, 32-bit, Unicode, statically linked so that it imports only
# system DLLs.
enable_language(RC)

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# The module's own code (core, kit, module) catches nothing: a throw could only end in terminate.
# Without exceptions and unwind tables, section garbage collection can drop unused functions
# (unwind tables referenced every function and kept it), and no unwinder is linked for them.
# One section per function and datum, so that the collection works function by function.
set(VOVAVIZO_MODULE_CODE_FLAGS -fno-exceptions -fno-asynchronous-unwind-tables
    -ffunction-sections -fdata-sections)
target_compile_options(vovavizo_core PRIVATE ${VOVAVIZO_MODULE_CODE_FLAGS})
# The fill, clear and blend loops run over every pixel of every frame: optimised for speed, at
# about 500 bytes. (The picture stretch keeps -Os and inlines its per-pixel helpers itself.)
set_source_files_properties(${CMAKE_SOURCE_DIR}/core/compositing.cpp PROPERTIES COMPILE_OPTIONS -O2)

# The export table is assembled from one list per unit (*.exports), so each unit names the
# exports it implements and nothing else edits a shared table.
file(GLOB_RECURSE VOVAVIZO_EXPORT_LISTS CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/plugin/*.exports ${CMAKE_SOURCE_DIR}/services/*.exports
     ${CMAKE_SOURCE_DIR}/ui/*.exports)
list(SORT VOVAVIZO_EXPORT_LISTS)
string(REPLACE ";" "|" VOVAVIZO_EXPORT_LISTS_ARG "${VOVAVIZO_EXPORT_LISTS}")
set(VOVAVIZO_DEF ${CMAKE_BINARY_DIR}/VoVavizo.def)
add_custom_command(
  OUTPUT ${VOVAVIZO_DEF}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${VOVAVIZO_DEF} "-DEXPORT_LISTS=${VOVAVIZO_EXPORT_LISTS_ARG}"
          -P ${CMAKE_SOURCE_DIR}/cmake/make_def.cmake
  DEPENDS ${VOVAVIZO_EXPORT_LISTS} ${CMAKE_SOURCE_DIR}/cmake/make_def.cmake
  COMMENT "Assembling the export table" VERBATIM)

# Module resources: icon group generated from its drawing script, version record, manifest.
set(VOVAVIZO_ICON ${CMAKE_BINARY_DIR}/VoVavizo.ico)
add_custom_command(
  OUTPUT ${VOVAVIZO_ICON}
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/make_icon.py ${VOVAVIZO_ICON}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_icon.py
  COMMENT "Drawing the icon group")

# The skin package: every layout and picture in skin/, deflated into one flat archive that the
# resource script embeds as "ZIPRES" 105. Files added to skin/ are picked up at the next build.
file(GLOB VOVAVIZO_SKIN_FILES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/skin/*.xml ${CMAKE_SOURCE_DIR}/skin/*.png ${CMAKE_SOURCE_DIR}/skin/*.ico)
list(SORT VOVAVIZO_SKIN_FILES)
set(VOVAVIZO_SKIN_ZIP ${CMAKE_BINARY_DIR}/skin.zip)
add_custom_command(
  OUTPUT ${VOVAVIZO_SKIN_ZIP}
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/pack_skin.py ${VOVAVIZO_SKIN_ZIP} ${VOVAVIZO_SKIN_FILES}
  DEPENDS ${VOVAVIZO_SKIN_FILES} ${CMAKE_SOURCE_DIR}/tools/pack_skin.py
  COMMENT "Packing the skin" VERBATIM)
add_custom_target(vovavizo_generated DEPENDS ${VOVAVIZO_DEF} ${VOVAVIZO_ICON} ${VOVAVIZO_SKIN_ZIP})

# Owners of handles, searches, modules and COM references: header-only, shared by the kit, the
# setup services and the tests, so that neither of the first two reaches into the other.
file(GLOB VOVAVIZO_COMMON_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/common/*.h)
add_library(vovavizo_common INTERFACE ${VOVAVIZO_COMMON_HEADERS})
target_include_directories(vovavizo_common INTERFACE ${CMAKE_SOURCE_DIR})
target_link_libraries(vovavizo_common INTERFACE ole32 kernel32)

# The window kit is its own library so that the win tests can drive its classes directly.
file(GLOB VOVAVIZO_KIT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/kit/*.cpp)
add_library(vovavizo_kit STATIC ${VOVAVIZO_KIT_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
target_include_directories(vovavizo_kit PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(vovavizo_kit PRIVATE -Wall -Wextra ${VOVAVIZO_MODULE_CODE_FLAGS})
# zlib is linked statically; xmllite.dll has no import library here and is loaded at run time.
target_link_libraries(vovavizo_kit PUBLIC vovavizo_common vovavizo_core
  ${CMAKE_FIND_ROOT_PATH}/lib/libz.a windowscodecs msimg32 ole32 oleaut32 uuid comctl32 user32 gdi32
  shlwapi)

file(GLOB VOVAVIZO_MODULE_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/plugin/*.cpp ${CMAKE_SOURCE_DIR}/services/*.cpp
     ${CMAKE_SOURCE_DIR}/ui/*.cpp)
# The module's own runtime pieces (runtime/) stand in for the library's throwing ones; only the
# module links them, the test programs keep the library's.
set(VOVAVIZO_RUNTIME_SOURCES ${CMAKE_SOURCE_DIR}/runtime/module_runtime.cpp)
add_library(VoVavizo SHARED ${VOVAVIZO_MODULE_SOURCES} ${VOVAVIZO_RUNTIME_SOURCES}
            ${CMAKE_SOURCE_DIR}/res/VoVavizo.rc ${VOVAVIZO_DEF})
add_dependencies(VoVavizo vovavizo_generated)
set_target_properties(VoVavizo PROPERTIES PREFIX "" OUTPUT_NAME VoVavizo)
set_source_files_properties(${CMAKE_SOURCE_DIR}/res/VoVavizo.rc PROPERTIES
  OBJECT_DEPENDS "${VOVAVIZO_ICON};${VOVAVIZO_SKIN_ZIP};${CMAKE_SOURCE_DIR}/res/VoVavizo.manifest")
target_include_directories(VoVavizo PRIVATE ${CMAKE_SOURCE_DIR})
# The one setting of the module: the licence-agreement page the install window opens.
set(VOVAVIZO_LICENSE_URL "https://www.vantrime.com/vantri.html" CACHE STRING
    "Web address of the licence-agreement page opened from the install window")
target_compile_definitions(VoVavizo PRIVATE "VOVAVIZO_LICENSE_URL=\"${VOVAVIZO_LICENSE_URL}\"")
target_compile_options(VoVavizo PRIVATE -Wall -Wextra ${VOVAVIZO_MODULE_CODE_FLAGS})
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${CMAKE_BINARY_DIR} -I${CMAKE_SOURCE_DIR}/res -c 65001")
target_link_options(VoVavizo PRIVATE -static -s -Wl,--gc-sections -Wl,--enable-stdcall-fixup)
target_link_libraries(VoVavizo PRIVATE vovavizo_common vovavizo_kit vovavizo_core
  shlwapi shell32 ole32 uuid oleaut32 advapi32 user32 gdi32 kernel32)

# The skin viewer: renders a layout into a PNG under Wine (docs images, rendering checks).
add_executable(skin_viewer ${CMAKE_SOURCE_DIR}/tools/skin_viewer.cpp)
target_link_libraries(skin_viewer PRIVATE vovavizo_kit vovavizo_core)
target_link_options(skin_viewer PRIVATE -static -municode)
