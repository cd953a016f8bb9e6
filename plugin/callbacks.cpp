// Script callbacks and the window channel's exports:
//  - the stored script positions and the hook exports
//  - running a script function through the host
//  - the worker routines and their start
//  - GetCallbackWnd, GetCallbackMsg
#include "plugin/callbacks.h"

#include "kit/private_messages.h"
#include "plugin/frame.h"
#include "ui/main_window_run.h"

std::atomic<int> g_onSetup{0};
std::atomic<int> g_onSetupPost{0};
std::atomic<int> g_onUninstall{0};

// ---- hook exports ---------------------------------------------------------------------------

PLUGIN_EXPORT(OnSetup) { g_onSetup.store(popint()); }
PLUGIN_EXPORT(OnSetupPost) { g_onSetupPost.store(popint()); }
PLUGIN_EXPORT(OnUninstall) { g_onUninstall.store(popint()); }
// Scripts pass these a function too; nothing of the module runs it.
PLUGIN_EXPORT(OnRepair) { popint(); }
PLUGIN_EXPORT(OnInstallRecSoft) { popint(); }

// ---- running a script function --------------------------------------------------------------

namespace {

// The host's form of a position is one less, and it runs nothing for a negative one. Wrapping
// keeps the lowest position from overflowing; a position that names no function is the host's
// business.
void RunScriptFunction(const std::atomic<int>& position, HWND window) {
  // Init records the service block before any window can start a worker; without it there is
  // no host to ask.
  extra_parameters* const extra = g_extra;
  if (extra == nullptr || extra->ExecuteCodeSegment == nullptr) return;
  const unsigned stored = static_cast<unsigned>(position.load());
  extra->ExecuteCodeSegment(static_cast<int>(stored - 1u), window);
}

HMODULE ThisModule(DWORD extraFlags) {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | extraFlags,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

// Runs the routine, then gives back the reference its starter took and ends the thread in one
// step, so no code of the module runs after the reference is gone.
template <LPTHREAD_START_ROUTINE Routine>
DWORD WINAPI HoldingModule(LPVOID window) {
  const DWORD code = Routine(window);
  ::FreeLibraryAndExitThread(ThisModule(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT), code);
}

template <LPTHREAD_START_ROUTINE Routine>
HANDLE StartHoldingModule(HWND window) {
  // Taken by the starter: between CreateThread and the thread's first instruction the host
  // could otherwise unload the module.
  const HMODULE held = ThisModule(0);
  if (held == nullptr) return nullptr;
  HANDLE thread = ::CreateThread(nullptr, 0, &HoldingModule<Routine>, window, 0, nullptr);
  if (thread == nullptr) ::FreeLibrary(held);
  return thread;
}

}  // namespace

// ---- worker routines ------------------------------------------------------------------------

DWORD WINAPI InstallThreadProc(LPVOID window) {
  const auto handle = static_cast<HWND>(window);
  RunScriptFunction(g_onSetup, handle);
  RunScriptFunction(g_onSetupPost, handle);
  return 0;
}

DWORD WINAPI UninstallThreadProc(LPVOID window) {
  RunScriptFunction(g_onUninstall, static_cast<HWND>(window));
  return 0;
}

HANDLE StartInstallWorker(HWND window) { return StartHoldingModule<&InstallThreadProc>(window); }

HANDLE StartUninstallWorker(HWND window) { return StartHoldingModule<&UninstallThreadProc>(window); }

// ---- window channel -------------------------------------------------------------------------

// "0" before the window exists, while it closes and after it is gone.
PLUGIN_EXPORT(GetCallbackWnd) {
  const HWND window = ui::OpenMainWindow(ui::MainWindowKind::kInstall);
  pushint(static_cast<int>(reinterpret_cast<INT_PTR>(window)));
}

PLUGIN_EXPORT(GetCallbackMsg) { pushint(static_cast<int>(kit::kInstallStepsMessage)); }
