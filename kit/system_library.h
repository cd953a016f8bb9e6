// A DLL of the system folder that the kit reaches at run time rather than through its import
// table: XmlLite has no import library in this tool chain, and the accessibility library is
// only needed once a screen reader asks.
#pragma once

#include <windows.h>

#include "common/handles.h"

namespace kit {

// Loaded by its full path in the system folder, never from the search path, where a planted
// copy could stand; released when the object goes, unless pinned.
class SystemLibrary {
 public:
  explicit SystemLibrary(const wchar_t* fileName) : module_(LoadFromSystemFolder(fileName)) {}

  // The export of that name as a function pointer of type Function; null when the library or
  // the export is missing.
  template <typename Function>
  Function Find(const char* name) const {
    return module_.Find<Function>(name);
  }

  // Keeps the library in the process for good, for objects of it that outlive this holder (a
  // pinned module stays however often it is released); false when it is not loaded or cannot
  // be kept.
  bool Pin() {
    HMODULE pinned = nullptr;
    return module_.IsLoaded() &&
           ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                reinterpret_cast<LPCWSTR>(module_.Get()), &pinned) != FALSE;
  }

 private:
  static HMODULE LoadFromSystemFolder(const wchar_t* fileName) {
    wchar_t path[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    // The separator, the name and the terminating NUL must fit.
    if (length == 0 || length + 1 + static_cast<UINT>(::lstrlenW(fileName)) + 1 > MAX_PATH) {
      return nullptr;
    }
    ::lstrcatW(path, L"\\");
    ::lstrcatW(path, fileName);
    return ::LoadLibraryW(path);
  }

  common::LoadedModule module_;
};

}  // namespace kit
