// Loads the module as the engine does and asks KillProc to end processes of a name, from a
// process of its own: a test learns from the exit code whether the caller survived its call,
// which a test program ending itself could not report.
//   helper_killproc.exe MODULE NAME   exit code 7: returned from KillProc; 2: could not call it
#include <windows.h>

#include <cwchar>

#include "../../../plugin/host.h"

namespace {

constexpr int kSurvived = 7;
constexpr int kNoModule = 2;
constexpr int kStringSize = 1024;

int __stdcall RegisterCallback(HMODULE, PluginCallback) { return 0; }

stack_t* NewNode(const wchar_t* text) {
  auto* node = static_cast<stack_t*>(::GlobalAlloc(GPTR, sizeof(void*) + sizeof(wchar_t) * kStringSize + 4));
  if (node != nullptr) std::wcsncpy(node->text, text, kStringSize - 1);
  return node;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return kNoModule;
  HMODULE module = ::LoadLibraryW(argv[1]);
  if (module == nullptr) return kNoModule;
  using Export = void(__cdecl*)(HWND, int, wchar_t*, stack_t**, extra_parameters*);
  auto init = reinterpret_cast<Export>(::GetProcAddress(module, "Init"));
  auto killProc = reinterpret_cast<Export>(::GetProcAddress(module, "KillProc"));
  if (init == nullptr || killProc == nullptr) return kNoModule;
  static wchar_t variables[kStringSize * 25] = {};
  extra_parameters extra = {};
  extra.RegisterPluginCallback = &RegisterCallback;
  stack_t* top = nullptr;
  init(nullptr, kStringSize, variables, &top, &extra);
  top = NewNode(argv[2]);
  killProc(nullptr, kStringSize, variables, &top, &extra);
  return kSurvived;
}
