// What the module needs of its host engine: the stack node, the service block, the plug-in
// calling form and the callback type. Written from the engine's documented calling form.
#pragma once

#include <windows.h>

// One node of the host's string stack: a single GlobalAlloc(GPTR) block holding the link and
// the text; the text has room for the host's string size, NUL included.
typedef struct _stack_t {
  struct _stack_t* next;
  wchar_t text[1];
} stack_t;

typedef UINT_PTR(__cdecl* PluginCallback)(int message);

// The host's service block: four pointer-size fields in this order.
struct extra_parameters {
  void* exec_flags;
  int(__stdcall* ExecuteCodeSegment)(int position, HWND progressWindow);
  void* validate_filename;
  int(__stdcall* RegisterPluginCallback)(HMODULE module, PluginCallback callback);
};

// Host messages to a registered plug-in callback.
enum : int { NSPIM_UNLOAD = 0, NSPIM_GUIUNLOAD = 1 };

// The calling form of every script-callable export.
#define PLUGIN_PARAMETERS \
  [[maybe_unused]] HWND parentWindow, [[maybe_unused]] int stringSize,                      \
      [[maybe_unused]] wchar_t *variables, [[maybe_unused]] stack_t **stackTop, \
      [[maybe_unused]] extra_parameters *extra
#define PLUGIN_EXPORT(name) extern "C" void __cdecl name(PLUGIN_PARAMETERS)
