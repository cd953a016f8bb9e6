// Exports that do nothing but frame and stack work: Init, the four native stack primitives,
// SetRTL and OutPutMyString; and the module's entry point, which hands the module to the kit.
#include <windows.h>

#include "core/text_format.h"
#include "kit/paint_manager.h"
#include "plugin/frame.h"

namespace {

// Registered so the host keeps the module loaded between calls: the frame, open windows and
// stored script positions are module globals. Nothing needs tearing down.
UINT_PTR __cdecl OnUnloadCallback(int /*message*/) { return 0; }

constexpr std::size_t kDebugArgumentCapacity = 260;
constexpr std::size_t kDebugLineCapacity = 260;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  g_hInstance = instance;
  // The kit registers the window classes and finds the skin package through this module, not
  // through the installer's image.
  if (reason == DLL_PROCESS_ATTACH) kit::CPaintManagerUI::SetInstance(instance);
  return TRUE;
}

PLUGIN_EXPORT(Init) {
  g_stringsize = stringSize;
  g_stacktop = stackTop;
  g_variables = variables;
  if (extra != nullptr && extra->RegisterPluginCallback != nullptr) {
    extra->RegisterPluginCallback(g_hInstance, OnUnloadCallback);
  }
  g_extra = extra;
  g_hwndParent = parentWindow;
}

extern "C" void __cdecl PushInt(int value) { pushint(value); }
extern "C" int __cdecl PopInt() { return popint(); }
extern "C" void __cdecl PushString(const wchar_t* text) { pushstring(text); }
extern "C" int __cdecl PopString(wchar_t* out) { return popstring(out); }

// Exported under its decorated C++ name only (see exports.def): scripts written for the module
// call it by that symbol. It takes its one number and does nothing else.
PLUGIN_EXPORT(SetRTL) { popint(); }

PLUGIN_EXPORT(OutPutMyString) {
  wchar_t first[kDebugArgumentCapacity] = {};
  wchar_t second[kDebugArgumentCapacity] = {};
  PopStringInto(first);
  PopStringInto(second);
  wchar_t line[kDebugLineCapacity] = {};
  // Cut at the buffer, as the line always was.
  core::FormatText(line, L"nsis path:%s-%s", {first, second});
  ::OutputDebugStringW(line);
}
