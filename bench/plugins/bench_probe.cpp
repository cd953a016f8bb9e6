// The progress benchmark's test-only plug-in, never shipped:
//  - Discard: takes one argument off the stack and does nothing, the call a script loop pays
//    for whatever the export does; it stays loaded between calls, as the module does once Init
//    registered its callback (the engine otherwise loads and unloads a plug-in at every call)
//  - RunWithoutProgressWindow: runs a script function on the calling thread through the
//    engine, with no progress window, where the install window's worker gives its window
#include <windows.h>

#include "plugin/frame.h"

namespace {

// Wide enough for any number a script passes.
constexpr std::size_t kArgumentCapacity = 64;

UINT_PTR __cdecl OnHostMessage(int /*message*/) { return 0; }

void RecordFrame(int stringSize, stack_t** stackTop, extra_parameters* extra) {
  g_stringsize = stringSize;
  g_stacktop = stackTop;
  if (extra != nullptr && extra->RegisterPluginCallback != nullptr) {
    extra->RegisterPluginCallback(g_hInstance, OnHostMessage);
  }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) g_hInstance = instance;
  return TRUE;
}

PLUGIN_EXPORT(Discard) {
  RecordFrame(stringSize, stackTop, extra);
  wchar_t argument[kArgumentCapacity];
  PopStringInto(argument);
}

// Stack: the function's address as GetFunctionAddress gives it.
PLUGIN_EXPORT(RunWithoutProgressWindow) {
  RecordFrame(stringSize, stackTop, extra);
  const int address = popint();
  if (address > 0 && extra != nullptr && extra->ExecuteCodeSegment != nullptr) {
    extra->ExecuteCodeSegment(address - 1, nullptr);
  }
}
