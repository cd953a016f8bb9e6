// A DLL of the system folder that the kit reaches at run time rather than through its import
// table: XmlLite has no import library in this tool chain, and the accessibility library is
// only needed once a screen reader asks.
#pragma once

#include <windows.h>

namespace kit {

// Loaded by its full path in the system folder, never from the search path, where a planted
// copy could stand; released when the object goes.
class SystemLibrary {
 public:
  explicit SystemLibrary(const wchar_t* fileName) {
    wchar_t path[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    // The separator, the name and the terminating NUL must fit.
    if (length == 0 || length + 1 + static_cast<UINT>(::lstrlenW(fileName)) + 1 > MAX_PATH) return;
    ::lstrcatW(path, L"\\");
    ::lstrcatW(path, fileName);
    module_ = ::LoadLibraryW(path);
  }
  ~SystemLibrary() {
    if (module_ != nullptr && !pinned_) ::FreeLibrary(module_);
  }
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;

  // The export of that name as a function pointer of type Function; null when the library or
  // the export is missing.
  template <typename Function>
  Function Find(const char* name) const {
    if (module_ == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module_, name)));
  }

  // Keeps the library in the process for good, for objects of it that outlive this holder;
  // false when it is not loaded or cannot be kept.
  bool Pin() {
    HMODULE pinned = nullptr;
    pinned_ = module_ != nullptr &&
              ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                   reinterpret_cast<LPCWSTR>(module_), &pinned) != FALSE;
    return pinned_;
  }

 private:
  HMODULE module_ = nullptr;
  bool pinned_ = false;
};

}  // namespace kit
